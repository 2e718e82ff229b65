#!/usr/bin/env bash
# When there is no window to be had the run goes on without one, says why in one line on
# stderr, and the end of its input ends the graphics phase as Esc does: a display that is
# named but cannot be reached, and a display that refuses to create the window.
# Usage: window_fallback.sh GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1 gudgeon_sim=$2 shot_compare=$3 close_window=$4 artifacts=$5
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

# expect_fallback <label> <stderr pattern>: the run in $run_dir ended cleanly and said why.
expect_fallback() {
  local label=$1 pattern=$2 err
  wait_for_end || return
  expect_eq "$label: exit code" 0 "$gudgeon_code"
  err=$(cat "$run_dir/stderr")
  expect_eq "$label: one line on stderr" 1 "$(printf '%s\n' "$err" | wc -l)"
  # shellcheck disable=SC2053 # the pattern is a glob on purpose
  [[ "$err" == $pattern ]] || fail "$label: stderr does not say why: $err"
  expect_eq "$label: stdout" "$dialogue$closing" "$(cat "$run_dir/stdout")"
  cmp -s "$fixtures/TOLM-default.OUT" "$run_dir/TOLM.OUT" || fail "$label: TOLM.OUT differs"
}

# A display number that no test starts; nothing listens there.
DISPLAY=:65000 WAYLAND_DISPLAY='' start_gudgeon "$scratch/unreachable"
answer_defaults
exec 3>&-
expect_fallback unreachable \
  "gudgeon: cannot open display :65000: ?*; the plot is drawn off screen, press Esc to end the run"

# The desktop is there but will not create the window: SDL is told to use a visual that
# does not exist.
start_xvfb || exit 1
SDL_VIDEO_X11_WINDOW_VISUALID=0xdead start_gudgeon "$scratch/refused"
answer_defaults
exec 3>&-
expect_fallback "window refused" \
  "gudgeon: the window cannot be opened*; the plot is drawn off screen, press Esc to end the run"

finish
