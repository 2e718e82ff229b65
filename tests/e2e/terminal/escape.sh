#!/usr/bin/env bash
# Runs that end normally on a real terminal: the dialogue typed at the prompts and Esc in the
# graphics phase, or the answers piped in. The user's screen comes back, the closing line
# follows from the cursor found at start, and the report is the one a piped run writes.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"

closing="Your data is on: TOLM.OUT"

# reference <dir> <input>: the report of a run with the input piped in, nothing on a terminal.
reference() {
  mkdir -p "$1"
  (cd "$1" && printf "$2" | env -u DISPLAY -u WAYLAND_DISPLAY "$gudgeon" >stdout 2>stderr)
}

# The screen found at start with an empty line and the closing line where the cursor stood.
with_closing_line() {
  local row=${before_cursor#*,}
  awk -v row="$row" -v closing="$closing" \
    'NR == row + 1 { print ""; next } NR == row + 2 { print closing; next } { print }
     END { for (n = NR + 1; n <= row + 2; n++) print (n == row + 2 ? closing : "") }' \
    <<<"$before_screen"
}

expect_closing_after_start_screen() {
  expect_eq "$pane: exit code" 0 "$exit_code"
  expect_eq "$pane: screen after the run" "$(with_closing_line)" "$after_screen"
  expect_eq "$pane: cursor after the closing line" "0,$((${before_cursor#*,} + 2))" "$after_cursor"
  if grep -qE "Units of measurement|rod length|Crank radius|Angular increment|no display" \
    <<<"$after_screen"; then
    fail "$pane: the dialogue is left on the screen"
  fi
}

typed_then_escape() {
  start_pane typed $'gudgeon on a terminal\nthe screen found at start\n  must come back\n' || return
  answer_dialogue 3 "" 10 || return
  await_graphics || return
  tmux_ send-keys -t "$pane" Escape
  await_end || return
  expect_closing_after_start_screen
  reference "$scratch/typed-reference" '3\n\n10\n'
  cmp -s "$scratch/typed-reference/TOLM.OUT" "$control/run/TOLM.OUT" ||
    fail "$pane: the report differs from that of the same answers piped in"
  expect_modes_restored
}

# Input from a pipe, output on the terminal: the end of the input ends the graphics phase.
piped_input() {
  printf '\n\n\n' >"$scratch/defaults.in"
  start_pane piped $'input from a pipe\n' "$scratch/defaults.in" || return
  await_end || return
  expect_closing_after_start_screen
  reference "$scratch/piped-reference" '\n\n\n'
  cmp -s "$scratch/piped-reference/TOLM.OUT" "$control/run/TOLM.OUT" ||
    fail "$pane: the report differs from that of a run with nothing on a terminal"
  expect_modes_restored
}

typed_then_escape
piped_input
finish
