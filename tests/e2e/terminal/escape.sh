#!/usr/bin/env bash
# Runs that end normally on a real terminal: the dialogue typed at the prompts and Esc in the
# graphics phase, or the answers piped in. The user's screen comes back, the closing line
# follows from the cursor found at start, and the report is the one a piped run writes.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"


# reference <dir> <input>: the report of a run with the input piped in, nothing on a terminal.
reference() {
  mkdir -p "$1"
  (cd "$1" && printf "$2" | env -u DISPLAY -u WAYLAND_DISPLAY "$gudgeon" >stdout 2>stderr)
}

# with_lines <line...>: the screen found at start with the lines written from the cursor,
# which stood at the start of an empty row.
with_lines() {
  local row=${before_cursor#*,}
  printf '%s\n' "$@" | awk -v row="$row" '
    FNR == NR { added[++count] = $0; next }
    FNR > row && FNR <= row + count { print added[FNR - row]; next }
    { print }
    END { for (n = FNR + 1; n <= row + count; n++) print added[n - row] }' - <(printf '%s\n' "$before_screen")
}

# expect_after_start_screen <exit code> <line...>: only the given lines follow the screen
# found at start; the dialogue has gone.
expect_after_start_screen() {
  local code=$1
  shift
  expect_eq "$pane: exit code" "$code" "$exit_code"
  expect_eq "$pane: screen after the run" "$(with_lines "$@")" "$after_screen"
  expect_eq "$pane: cursor after the run" "0,$((${before_cursor#*,} + $#))" "$after_cursor"
  if grep -qE "Units of measurement|rod length|Crank radius|Angular increment|no display" \
    <<<"$after_screen"; then
    fail "$pane: the dialogue is left on the screen"
  fi
}
expect_closing_after_start_screen() {
  expect_after_start_screen 0 "" "Your data is on: TOLM.OUT"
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

# A report that cannot be opened: the failure line, also from the cursor found at start.
report_refused() {
  mkdir -p "$scratch/refused/run/TOLM.OUT"
  start_pane refused $'gudgeon on a terminal\nthe report cannot be opened\n' || return
  answer_dialogue "" "" "" || return
  await_graphics || return
  tmux_ send-keys -t "$pane" Escape
  await_end || return
  expect_after_start_screen 1 "FAILED TO OPEN OUTPUT FILE: TOLM.OUT" "gudgeon: TOLM.OUT: Is a directory"
  expect_modes_restored
}

# Standard input a folder: the first read fails. The reason comes on the screen found at
# start, once the alternate screen has gone, and no report is written.
input_unreadable() {
  start_pane unreadable $'gudgeon on a terminal\nstandard input is a folder\n' / || return
  await_end || return
  expect_after_start_screen 1 "gudgeon: standard input: Is a directory"
  [[ -e $control/run/TOLM.OUT ]] && fail "$pane: a report was written"
  expect_modes_restored
}

typed_then_escape
piped_input
report_refused
input_unreadable
finish
