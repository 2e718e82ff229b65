#!/usr/bin/env bash
# The display goes away (its server is killed) and the run ends as if the window had been
# closed: the closing line, the report, exit code 0, and one line on stderr saying so. Once
# with the plot on view, once while the prompts are still being answered.
# Usage: window_lost.sh GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1 gudgeon_sim=$2 shot_compare=$3 close_window=$4 artifacts=$5
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

kill_display() {
  kill -9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
}

# expect_lost_end <label>: the run in $run_dir ended as a closed window does, and said why.
expect_lost_end() {
  local label=$1
  wait_for_end || return
  expect_eq "$label: exit code" 0 "$gudgeon_code"
  expect_eq "$label: stderr" \
    "gudgeon: the connection to display $DISPLAY was lost; the run ended as if the window had been closed" \
    "$(cat "$run_dir/stderr")"
  expect_eq "$label: stdout" "$dialogue$closing" "$(cat "$run_dir/stdout")"
  cmp -s "$fixtures/TOLM-default.OUT" "$run_dir/TOLM.OUT" || fail "$label: TOLM.OUT differs"
}

simulate s answer answer answer "png start.png"

start_xvfb || exit 1
start_gudgeon "$scratch/open"
answer_defaults
find_window || { fail "no window appeared"; finish; }
expect_screen "open" "$scratch/sim-s/start.png"
kill_display
expect_lost_end "window open"

start_xvfb || exit 1
start_gudgeon "$scratch/prompts"
asked() { [[ -s "$run_dir/stdout" ]]; }
wait_for 30 asked || fail "prompts: no first prompt"
kill_display
answer_defaults
expect_lost_end "during the prompts"

finish
