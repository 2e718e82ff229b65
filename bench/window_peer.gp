# The peer of the window figures: gnuplot drawing the same two curves as the program's
# plot (default rod 2.4, radius 0.6, 5-degree steps) in an X11 window of the same size.
# The curve of the crank-centre distance has the program's colour, so that one watcher
# times both.
L = 2.4
r = 0.6
set terminal x11 size 1280,960 noraise
set samples 37
set xrange [0:180]
set yrange [-0.5:3.5]
d2r = pi / 180
x_of(t) = r * cos(t * d2r) + sqrt(L**2 - (r * sin(t * d2r))**2)
plot x_of(x) lc rgb "#ffff55" title "from crank centre", \
     (r + L) - x_of(x) lc rgb "#5555ff" title "from tdc"
pause mouse close
