#!/usr/bin/env bash
# A resized window keeps square, sharp pixels: the largest whole scale that fits, the image
# centred between black bars, and clicks still land on the framebuffer pixel under them.
# Usage: window_resize.sh GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1 gudgeon_sim=$2 shot_compare=$3 close_window=$4 artifacts=$5
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

simulate s \
  answer answer answer "png start.png" \
  "click left 400 300" "png first-click.png" \
  "click left 200 100" "png second-click.png"
sim=$scratch/sim-s

# Room for the larger window: a screenshot shows only what lies on the screen.
start_xvfb 1600x1200 || exit 1
start_gudgeon "$scratch/run"
answer_defaults
find_window || { fail "no window appeared"; finish; }
expect_screen start "$sim/start.png"

# size_is <WxH>
size_is() { [[ "$(window_size)" == "$1" ]]; }

# resize_and_click <width> <height> <scale> <label> <screen png> <x> <y> <screen after png>:
# the window at that size shows the screen at that scale; a click on framebuffer pixel
# (x, y), aimed through the same layout, gives the screen after.
resize_and_click() {
  local width=$1 height=$2 scale=$3 label=$4 before=$5 x=$6 y=$7 after=$8
  xdotool windowsize "$wid" "$width" "$height"
  wait_for 20 size_is "${width}x${height}" || fail "$label: the window did not take the size"
  expect_screen "$label" "$before"
  local left=$(((width - 640 * scale) / 2)) top=$(((height - 480 * scale) / 2))
  xdotool mousemove --window "$wid" $((left + x * scale + scale / 2)) \
    $((top + y * scale + scale / 2)) click 1
  expect_screen "$label-click" "$after"
}

# Both cases need the bars: at 2x 60 and 20 pixels wide, at 1x 180 and 160.
resize_and_click 1400 1000 2 boxed-2x "$sim/start.png" 400 300 "$sim/first-click.png"
resize_and_click 1000 800 1 boxed-1x "$sim/first-click.png" 200 100 "$sim/second-click.png"

xdotool keydown --window "$wid" Escape
expect_clean_end "Esc after resizing"

finish
