#!/usr/bin/env bash
# A long report (1.8 M rows or more) with the error stream on a terminal shows its progress
# line, and the screen afterwards is the one found at start plus the closing line, with
# nothing of the line left. With the error stream redirected, its bytes are those of any
# run: the note that no display was found, and nothing else.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"

# Runs of 1.8 and 10 million rows: the longer one only when the test missed the first's
# report while it was being written.
steps=(0.0001 0.000018)
step=""  # the step of the run held during its report

temporary_exists() { compgen -G "$control/run/.TOLM.OUT.*" >/dev/null; }
# Polls every 10 ms until the report has begun (status 0) or the run has ended (1); a run
# that never gets there is killed by ctest's timeout.
await_report_begun() {
  until temporary_exists; do
    ended && return 1
    sleep 0.01
  done
}
early_in_report() {
  local file size
  for file in "$control/run"/.TOLM.OUT.*; do
    size=$(stat -c %s "$file" 2>/dev/null) && ((size < 20000000)) && return 0
  done
  return 1
}
# The line shows once the report has taken a second, which a fast machine may never need:
# the program is held stopped, its report begun, until a second and a bit have passed.
held_past_quiet_time() { (($(date +%s%N) - held_at_ns >= 1200000000)); }

on_terminal() {
  local try=0 candidate
  for candidate in "${steps[@]}"; do
    try=$((try + 1))
    printf '\n\n%s\n' "$candidate" >"$scratch/long$try.in"
    start_pane "long$try" $'a long report on a terminal\n' "$scratch/long$try.in" || return
    # Everything the program writes to the terminal, apart from what stays on the screen.
    tmux_ pipe-pane -t "$pane" "cat >>'$scratch/$pane.stream'"
    if await_report_begun && kill -STOP "$program_pid" 2>/dev/null; then
      # Held with most of the rows still to come (each run writes 52 MB or more), so the
      # line has blocks left to show on.
      if early_in_report; then
        held_at_ns=$(date +%s%N)
        wait_for 10 held_past_quiet_time
        kill -CONT "$program_pid"
        step=$candidate
        break
      fi
      kill -CONT "$program_pid"
    fi
    await_end || return
    echo "$pane: the report was not caught early in its write; a longer run next"
  done
  [[ -n $step ]] || {
    fail "no run was still writing its report when the test looked"
    return
  }
  wait_or_fail 300 "the program ended" ended || return
  await_end || return
  # tmux passes the output on by itself: the closing line, written after any progress
  # line, shows that the stream has caught up.
  wait_or_fail 20 "the closing line in the pane's output" \
    grep -q 'Your data is on' "$scratch/$pane.stream" || return
  grep -qE 'gudgeon: writing TOLM\.OUT [0-9]+%' "$scratch/$pane.stream" ||
    fail "$pane: no progress line was shown"
  expect_eq "$pane: exit code" 0 "$exit_code"
  expect_eq "$pane: screen after the run" \
    "$(printf '%s\n\nYour data is on: TOLM.OUT' 'a long report on a terminal')" \
    "$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' <<<"$after_screen")"
  grep -q '%' <<<"$after_screen" && fail "$pane: the progress line is left on the screen"
  [[ -s "$control/run/TOLM.OUT" ]] || fail "$pane: no report"
}

redirected() {
  [[ -n $step ]] || return
  mkdir -p "$scratch/redirected"
  (cd "$scratch/redirected" &&
    printf '\n\n%s\n' "$step" | env -u DISPLAY -u WAYLAND_DISPLAY timeout 300 "$gudgeon" \
      >stdout 2>stderr)
  expect_eq "redirected: exit code" 0 "$?"
  expect_eq "redirected: error stream" \
    "gudgeon: no display found; the plot is drawn off screen, press Esc to end the run" \
    "$(<"$scratch/redirected/stderr")"
  cmp -s "$scratch/redirected/TOLM.OUT" "$control/run/TOLM.OUT" ||
    fail "redirected: the report differs from the one written with a terminal"
}

on_terminal
redirected
finish
