#!/usr/bin/python3
"""The same table and plot as a headless gudgeon run, made the way a numpy + matplotlib
user would: vectorised positions, np.savetxt for TOLM.OUT, a 640x480 PNG of both curves.
Plain doubles throughout (no extended intermediates), so the last digit may differ.
usage: numpy_matplotlib.py ROD RADIUS STEP"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

rod, radius, step = (float(v) for v in sys.argv[1:4])
angle = np.arange(int(180.0 / step) + 1) * step
argument = angle * (3.1415926535898 / 180.0)
radicand = rod * rod - radius * radius * np.sin(argument) ** 2
x = radius * np.cos(argument) + np.sqrt(np.maximum(radicand, 0.0))
z = (radius + rod) - x

head = (
    "Gudgeon Pin Position\r\n"
    f"Connecting rod length = {rod:.4f}\r\n"
    f"Crank throw = {radius:.4f}\r\n"
    f"Angular increment = {step:.4f} deg\r\n\r\n"
    "A = crank angle (deg) (0=tdc,180=bdc)\r\n"
    "X = gudgeon pin position (measured relative to crank center)\r\n"
    "Z = gudgeon pin position (measured relative to tdc)\r\n\r\n"
    f"{'A':>9}{'X':>9}{'Z':>9}\r\n"
)
with open("TOLM.OUT", "w", newline="") as out:
    np.savetxt(out, np.column_stack((angle, x, z)), fmt="%9.3f%9.3f%9.3f",
               newline="\r\n", header=head, comments="")

top = 1.2 * (radius + rod)
figure = plt.figure(figsize=(6.4, 4.8), dpi=100)
axes = figure.add_axes((0, 0, 1, 1))
axes.set_xlim(-20, 190)
axes.set_ylim(-0.25 * radius, top)
axes.plot(angle, x, color="yellow", linewidth=1)
axes.plot(angle, z, color="red", linewidth=1)
for value in (rod + radius, rod - radius, rod - 2 * radius):
    axes.hlines(value, 0, 180, colors="white", linestyles="dotted", linewidth=1)
    axes.text(-15, value, f"{value:.1f}", color="grey")
axes.vlines(np.arange(0, 181, 15), 0, top, colors="white", linestyles="dotted", linewidth=1)
axes.set_facecolor("black")
figure.savefig("plot.png")
