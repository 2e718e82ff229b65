#!/usr/bin/env bash
# The real window against the simulator: what it shows after each kind of click equals,
# scaled 2x, the framebuffer of a simulated run with the same inputs; hiding the menu puts
# the real pointer back where the menu appeared; the middle button rings the bell; the idle
# program costs next to no CPU; Esc ends the run cleanly.
# Usage: window_screen.sh GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1 gudgeon_sim=$2 shot_compare=$3 close_window=$4 artifacts=$5
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

# Pixel boxes, corners included: the read-out field (text row 2 from column 60 to the right
# edge) and the menu box.
read_out_box=(472 16 639 31)
menu_box=(0 0 160 32)

simulate s \
  answer answer answer "png start.png" \
  "click left 400 300" "png read-out.png" \
  "click right 400 300" "png menu-hidden.png" \
  "click right 400 300" "png menu-shown.png" \
  "click left 50 20" "png menu-row-2.png" \
  "click middle 400 300" "png after-bell.png" \
  "key esc"
sim=$scratch/sim-s

start_xvfb || exit 1
start_gudgeon "$scratch/run"
answer_defaults
find_window || { fail "no window appeared"; finish; }
expect_eq "window size" 1280x960 "$(window_size)"

expect_screen start "$sim/start.png"

pointer_at 400 300 click 1
expect_change "left click: read-out" "$sim/start.png" "$sim/read-out.png" "${read_out_box[@]}"
expect_screen read-out "$sim/read-out.png"

pointer_at 400 300 click 3
expect_change "right click: menu hidden" "$sim/read-out.png" "$sim/menu-hidden.png" "${menu_box[@]}"
expect_screen menu-hidden "$sim/menu-hidden.png"
# The pointer goes back to where it was when the menu appeared: the middle of the screen.
wait_for 10 pointer_on 320 240 || fail "right click: the pointer is not back at 320,240"

pointer_at 400 300 click 3
expect_change "right click: menu shown" "$sim/menu-hidden.png" "$sim/menu-shown.png" "${menu_box[@]}"
expect_screen menu-shown "$sim/menu-shown.png"

pointer_at 50 20 click 1
expect_change "menu row 2: menu hidden" "$sim/menu-shown.png" "$sim/menu-row-2.png" "${menu_box[@]}"
expect_screen menu-row-2 "$sim/menu-row-2.png"
wait_for 10 pointer_on 400 300 || fail "menu row 2: the pointer is not back at 400,300"

pointer_at 400 300 click 2
has_bell() { grep -q $'\a' "$scratch/run/stdout"; }
wait_for 20 has_bell || fail "middle click: no bell on stdout"
expect_screen after-bell "$sim/after-bell.png"

# Measured and printed, not judged: the bound only catches a program that spins.
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks "$gudgeon_pid")
idle_seconds=3
sleep "$idle_seconds"
after=$(cpu_ticks "$gudgeon_pid")
idle=$((after - before))
echo "idle CPU over ${idle_seconds} s: $idle ticks of 1/$ticks_per_second s"
((idle < ticks_per_second)) || fail "idle: $idle ticks in ${idle_seconds} s, a CPU second or more"

xdotool keydown --window "$wid" Escape
expect_clean_end "Esc after the clicks" $'\a'

finish
