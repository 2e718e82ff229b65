#!/usr/bin/env bash
# The display goes away (its server is killed) and the run ends as if the window had been
# closed: the closing line, the report, exit code 0, and one line on stderr saying so. Once
# with the plot on view, once while the prompts are still being answered. And once after the
# window has closed: every file is written then, so the run still exits 0.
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

# After the window closed. The closing line is held up in a full pipe, so that the server
# is surely gone before the program ends: then the pipe is drained and the run finishes
# on a display that no longer exists.
start_xvfb || exit 1
run_dir=$scratch/closed
mkdir -p "$run_dir"
mkfifo "$run_dir/stdin" "$run_dir/stdout"
exec 5<>"$run_dir/stdout"  # the pipe's first reader, never its end
(cd "$run_dir" && exec "$gudgeon" <stdin >stdout 2>stderr) &
gudgeon_pid=$!
cleanup_hooks+=("stop_gudgeon")
exec 3>"$run_dir/stdin"
answer_defaults
if find_window; then
  # The dialogue waits in the pipe; fill it up behind the dialogue.
  python3 -c 'import os
os.set_blocking(5, False)
try:
    while True:
        os.write(5, b"." * 4096)
except BlockingIOError:
    pass
os.set_blocking(5, True)' || fail "closed: the pipe could not be filled"
  # The keyup finds the window gone, which xdotool reports: not a failure here.
  xdotool key --window "$wid" Escape 2>/dev/null
  written() { [[ -s $run_dir/TOLM.OUT ]]; }
  # Blocked in write(1, ...): the closing line, the last thing before the end.
  writing_stdout() { [[ $(cut -d' ' -f1,2 "/proc/$gudgeon_pid/syscall" 2>/dev/null) == "1 0x1" ]]; }
  wait_for 30 written || fail "closed: no report"
  wait_for 30 writing_stdout || fail "closed: the closing line was not held up"
  kill_display
  # A reader of its own, which sees the end once the program has gone; open before ours
  # closes, or the program's write would find no reader at all.
  cat <"$run_dir/stdout" >"$run_dir/drained" 5<&- &
  drain_pid=$!
  drain_open() { [[ $(readlink "/proc/$drain_pid/fd/0") == "$run_dir/stdout" ]]; }
  wait_for 10 drain_open || fail "closed: the pipe's reader did not start"
  exec 5<&-
  wait_for_end
  wait "$drain_pid"
  expect_eq "closed: exit code" 0 "$gudgeon_code"
  expect_eq "closed: stderr" "" "$(cat "$run_dir/stderr")"
  [[ $(cat "$run_dir/drained") == *"$dialogue"*"$closing" ]] || fail "closed: no closing line"
  cmp -s "$fixtures/TOLM-default.OUT" "$run_dir/TOLM.OUT" || fail "closed: TOLM.OUT differs"
else
  fail "closed: no window appeared"
fi

finish
