#!/usr/bin/env bash
# The command line on a desktop: a batch run in a script opens no window (it never even
# connects to the display, which the server's audit log would show) and writes the three
# files; --headless keeps off the display too; and --png of a windowed run saves the last
# screen the window showed.
# Usage: batch_desktop.sh GUDGEON GUDGEON_SIM SHOT_COMPARE CLOSE_WINDOW ARTIFACTS
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$(realpath "$1") gudgeon_sim=$2 shot_compare=$3 close_window=$4 artifacts=$5
fixtures=$here/../../fixtures
source "$here/window_lib.sh"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# Audit level 2 logs every client that connects, with its process id.
xvfb_args=(-audit 2)
start_xvfb || exit 1
log=$scratch/xvfb.log

connected() { grep -q "connected from local host.* pid=$1 )" "$log"; }
# A client of our own, connecting after the run: once it is logged, so is any earlier one.
audit_caught_up() {
  xdotool getmouselocation >/dev/null &
  local control=$!
  wait "$control"
  wait_for 30 connected "$control" || { fail "the audit log does not list a known client"; return 1; }
}
audit_caught_up || finish

mkfifo "$scratch/never"
exec 4<>"$scratch/never"  # reads block for ever: a run that prompts would hang

# run_detached <dir> <args...>: the program in <dir>, on the desktop, its stdin the pipe
# that never ends; waits for it to end and leaves its pid and exit code.
run_detached() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && exec "$gudgeon" "$@" <&4 >stdout 2>stderr) &
  run_pid=$!
  cleanup_hooks+=("kill $run_pid 2>/dev/null")
  if ! wait_for 60 gone "$run_pid"; then
    fail "$dir: the program did not end (is it waiting for input?)"
    kill "$run_pid" 2>/dev/null
  fi
  wait "$run_pid"
  run_code=$?
}
gone() { ! running "$1"; }

# --- the batch run of a script -------------------------------------------------------------
batch=(--batch --rod 3 --radius 1 --step 0.5 -o run.txt --csv run.csv --png run.png)
run_detached "$scratch/batch" "${batch[@]}"
expect_eq "batch: exit code" 0 "$run_code"
expect_eq "batch: stdout" $'\n'"Your data is on: run.txt" "$(cat "$scratch/batch/stdout")"
expect_eq "batch: stderr" "" "$(cat "$scratch/batch/stderr")"
audit_caught_up && connected "$run_pid" && fail "batch: the run connected to the display"

# The files are those of the same run without any display.
mkdir -p "$scratch/no-display"
(cd "$scratch/no-display" && env -u DISPLAY "$gudgeon" "${batch[@]}" <&4 >/dev/null 2>&1)
for file in run.txt run.csv run.png; do
  [[ -s "$scratch/batch/$file" ]] || fail "batch: $file missing or empty"
  cmp -s "$scratch/batch/$file" "$scratch/no-display/$file" ||
    fail "batch: $file differs from a run without a display"
done

# --- headless on request: no connection either, and the dialogue as usual -----------------
mkdir -p "$scratch/headless"
(cd "$scratch/headless" && exec "$gudgeon" --headless <<<$'\n\n\n' >stdout 2>stderr) &
headless_pid=$!
wait_for 60 gone "$headless_pid" || fail "headless: the program did not end"
wait "$headless_pid"
expect_eq "headless: exit code" 0 "$?"
expect_eq "headless: stdout" "$dialogue$closing" "$(cat "$scratch/headless/stdout")"
expect_eq "headless: stderr" \
  "gudgeon: headless as asked; the plot is drawn off screen, press Esc to end the run" \
  "$(cat "$scratch/headless/stderr")"
audit_caught_up && connected "$headless_pid" && fail "headless: the run connected to the display"

# --- --png of a windowed run: the screen as the window last showed it -----------------------
simulate s answer answer answer "click left 400 300" "png read-out.png" "key esc"
printf '#!/bin/sh\nexec "%s" --png last.png "$@"\n' "$gudgeon" >"$scratch/with-png"
chmod +x "$scratch/with-png"
gudgeon=$scratch/with-png
start_gudgeon "$scratch/window"
answer_defaults
find_window || { fail "no window appeared"; finish; }
pointer_at 400 300 click 1
expect_screen read-out "$scratch/sim-s/read-out.png"
xdotool key --window "$wid" Escape
expect_clean_end "windowed --png"
cmp -s "$scratch/window/last.png" "$scratch/sim-s/read-out.png" ||
  fail "windowed --png: last.png is not the screen shown at Esc"

finish
