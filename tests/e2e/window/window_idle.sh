#!/usr/bin/env bash
# The window costs nothing while nothing happens and sends each picture once: the first
# frame of the plot goes to the display once (the exposure of the newly shown window is
# repaired by it already), and the idle program sleeps in one poll without a time limit,
# from which a key, a click and a signal still wake it. Without a display the same holds
# for standard input, and neither SDL nor Xlib is ever loaded.
# Usage: window_idle.sh GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS PRESENT_COUNTER
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1 gudgeon_sim=$2 shot_compare=$3 close_window=$4 artifacts=$5 present_counter=$6
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

# waits_without_limit <pid>: blocked in poll(2) with timeout -1 (or ppoll with none).
waits_without_limit() {
  local call
  read -r -a call <"/proc/$1/syscall" 2>/dev/null || return 1
  [[ "${call[0]}" == 7 && "${call[3]}" =~ ^0x(ffffffff){1,2}$ ]] ||
    [[ "${call[0]}" == 271 && "${call[3]}" == 0x0 ]]
}
# loaded <pid> <pattern>: a shared object matching the pattern is mapped into the process.
loaded() { grep -qE "$2" "/proc/$1/maps"; }

can_read_syscall=yes
[[ "$(uname -m)" == x86_64 && -r /proc/self/syscall ]] || can_read_syscall=no

simulate s answer answer answer "png start.png" "click left 400 300" "png read-out.png"

# Without a display.
DISPLAY='' WAYLAND_DISPLAY='' start_gudgeon "$scratch/headless"
answer_defaults
in_graphics() { grep -q 'no display found' "$run_dir/stderr"; }
wait_for 30 in_graphics || fail "headless: the graphics phase did not begin"
if [[ $can_read_syscall == yes ]]; then
  wait_for 30 waits_without_limit "$gudgeon_pid" ||
    fail "headless: idle, but not in a wait without a time limit: $(cat "/proc/$gudgeon_pid/syscall")"
fi
loaded "$gudgeon_pid" 'libSDL2|libX11|gudgeon-window' &&
  fail "headless: SDL, Xlib or the window module was loaded"
printf '\033' >&3
wait_for_end && expect_eq "headless: Esc ends the run" 0 "$gudgeon_code"
stop_gudgeon

# With the window.
start_xvfb || exit 1
GUDGEON_TEST_FRAMES=$scratch/frames LD_PRELOAD=$present_counter \
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
  start_gudgeon "$scratch/window"
answer_defaults
find_window || { fail "no window appeared"; finish; }
expect_screen "start" "$scratch/sim-s/start.png"
loaded "$gudgeon_pid" 'gudgeon-window\.so' || fail "window: the window module is not loaded"
if [[ $can_read_syscall == yes ]]; then
  wait_for 30 waits_without_limit "$gudgeon_pid" ||
    fail "window: idle, but not in a wait without a time limit: $(cat "/proc/$gudgeon_pid/syscall")"
fi
xdotool keydown --window "$wid" Escape
expect_clean_end "window"
expect_eq "window: frames sent" 1 "$(wc -l <"$scratch/frames")"
stop_gudgeon

# From that wait a click is still taken whole (press and release may come in one batch),
# and a signal still ends the run at once.
start_gudgeon "$scratch/woken"
answer_defaults
find_window || { fail "woken: no window appeared"; finish; }
expect_screen "woken: start" "$scratch/sim-s/start.png"
if [[ $can_read_syscall == yes ]]; then
  wait_for 30 waits_without_limit "$gudgeon_pid" || fail "woken: not in a wait without a time limit"
fi
pointer_at 400 300 click 1
expect_screen "woken: read-out" "$scratch/sim-s/read-out.png"
if [[ $can_read_syscall == yes ]]; then
  wait_for 30 waits_without_limit "$gudgeon_pid" || fail "woken: no wait after the click"
fi
kill -TERM "$gudgeon_pid"
wait_for_end && expect_eq "woken: SIGTERM ends the run" 143 "$gudgeon_code"

finish
