# The same table and plot as a headless gudgeon run, made the way a gnuplot user would:
# the rows printed with sprintf in a loop, then TOLM.OUT plotted into a 640x480 PNG.
# usage: gnuplot -e 'rod=2.4; radius=0.6; step=5' bench/peers/gnuplot.gp
factor = 3.1415926535898 / 180.0
xpos(a) = radius * cos(a * factor) + sqrt(max(rod**2 - radius**2 * sin(a * factor)**2, 0))
max(a, b) = a > b ? a : b
rows = int(180.0 / step) + 1

set print "TOLM.OUT"
print "Gudgeon Pin Position\r"
print sprintf("Connecting rod length = %.4f\r", rod)
print sprintf("Crank throw = %.4f\r", radius)
print sprintf("Angular increment = %.4f deg\r\n\r", step)
print "A = crank angle (deg) (0=tdc,180=bdc)\r"
print "X = gudgeon pin position (measured relative to crank center)\r"
print "Z = gudgeon pin position (measured relative to tdc)\r\n\r"
print sprintf("%9s%9s%9s\r\n\r", "A", "X", "Z")
do for [i = 0:rows - 1] {
  a = i * step
  x = xpos(a)
  print sprintf("%9.3f%9.3f%9.3f\r", a, x, (radius + rod) - x)
}
unset print

set terminal png size 640,480 background "black"
set output "plot.png"
set xrange [-20:190]
set yrange [-0.25 * radius:1.2 * (radius + rod)]
set grid xtics lt 0 lc "white"
set xtics 0, 15, 180
unset key
plot "TOLM.OUT" using 1:2 with lines lc "yellow", "" using 1:3 with lines lc "red", \
     rod + radius lc "white" dt 3, rod - radius lc "white" dt 3, rod - 2 * radius lc "white" dt 3
