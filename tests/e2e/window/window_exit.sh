#!/usr/bin/env bash
# Each way out of the graphics phase ends the run with the closing line, the report and
# exit code 0: both buttons together, the menu's first row, the Esc key, closing the window.
# Usage: window_exit.sh WAY GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS
here=$(dirname "$0")
source "$here/../lib.sh"
way=$1 gudgeon=$2 gudgeon_sim=$3 shot_compare=$4 close_window=$5 artifacts=$6
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

simulate s answer answer answer "png start.png"

start_xvfb || exit 1
start_gudgeon "$scratch/run"
answer_defaults
find_window || { fail "no window appeared"; finish; }
# The plot on screen: the program is in its click wait.
expect_screen "$way-start" "$scratch/sim-s/start.png"

case $way in
  chord) pointer_at 400 300 mousedown 1 mousedown 3 mouseup 1 mouseup 3 ;;
  menu-exit) pointer_at 50 5 click 1 ;;
  # The key-up would find the window gone already.
  escape) xdotool keydown --window "$wid" Escape ;;
  close) "$close_window" "$wid" || fail "close: the close request could not be sent" ;;
  *) fail "unknown way out: $way" ;;
esac
expect_clean_end "$way"

finish
