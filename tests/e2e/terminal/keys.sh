#!/usr/bin/env bash
# Keys other than Esc in the graphics phase, as a terminal sends them: cursor and function
# keys, and Alt with a key, begin with the Esc byte but must not end the run. Once the program has read them,
# Ctrl-C finds it still in the graphics phase: exit code 130 and no report.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"

other_keys() {
  start_pane keys $'gudgeon on a terminal\nkeys that are not Esc\nready>' || return
  answer_dialogue "" "" "" || return
  await_graphics || return
  local key
  for key in Up Down Left Right Home End PageUp PageDown IC DC F1 F4 F5 F12 M-x M-1 q Space Enter; do
    tmux_ send-keys -t "$pane" "$key"
  done
  wait_or_fail 20 "the keys were read" input_taken || return
  if ended; then
    fail "$pane: a key other than Esc ended the run"
    show_pane
    return
  fi
  tmux_ send-keys -t "$pane" C-c
  await_end || return
  expect_ended_without_report 130
}

other_keys
finish
