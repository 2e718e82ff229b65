#!/usr/bin/env bash
# A long report (10 M rows) with the error stream on a terminal shows its progress line,
# and the screen afterwards is the one found at start plus the closing line, with nothing
# of the line left. With the error stream redirected, its bytes are those of
# any run: the note that no display was found, and nothing else.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"

long_answers=$'\n\n1.8e-5\n'

temporary_exists() { compgen -G "$control/run/.TOLM.OUT.*" >/dev/null; }
writing_or_ended() { temporary_exists || ended; }
# The line shows once the report has taken a second, which a fast machine may never need:
# the program is held stopped, its report begun, until a second and a bit have passed.
held_past_quiet_time() { (($(date +%s%N) - held_at_ns >= 1200000000)); }

on_terminal() {
  printf '%s' "$long_answers" >"$scratch/long.in"
  start_pane long $'a long report on a terminal\n' "$scratch/long.in" || return
  # Everything the program writes to the terminal, kept apart from what stays on the screen.
  tmux_ pipe-pane -t "$pane" "cat >>'$scratch/long.stream'"
  wait_or_fail 300 "the report begun" writing_or_ended || return
  if temporary_exists && kill -STOP "$program_pid" 2>/dev/null; then
    held_at_ns=$(date +%s%N)
    wait_for 10 held_past_quiet_time
    kill -CONT "$program_pid"
  else
    fail "$pane: the report was written before the test saw its temporary file"
  fi
  wait_or_fail 300 "the program ended" ended || return
  await_end || return
  grep -qE 'gudgeon: writing TOLM\.OUT [0-9]+%' "$scratch/long.stream" ||
    fail "$pane: no progress line was shown"
  expect_eq "$pane: exit code" 0 "$exit_code"
  expect_eq "$pane: screen after the run" \
    "$(printf '%s\n\nYour data is on: TOLM.OUT' 'a long report on a terminal')" \
    "$(sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' <<<"$after_screen")"
  grep -q '%' <<<"$after_screen" && fail "$pane: the progress line is left on the screen"
  [[ -s "$control/run/TOLM.OUT" ]] || fail "$pane: no report"
}

redirected() {
  mkdir -p "$scratch/redirected"
  (cd "$scratch/redirected" &&
    printf '%s' "$long_answers" | env -u DISPLAY -u WAYLAND_DISPLAY timeout 300 "$gudgeon" \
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
