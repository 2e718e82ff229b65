#!/usr/bin/env bash
# Ctrl-C typed on the terminal, in the graphics phase (keys read one at a time) and at a
# prompt (a line being edited): the terminal is given back, exit code 130, no report.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"

in_graphics() {
  start_pane graphics $'gudgeon on a terminal\nCtrl-C in the graphics phase\nready>' || return
  answer_dialogue "" "" "" || return
  await_graphics || return
  tmux_ send-keys -t "$pane" C-c
  await_end || return
  expect_ended_without_report 130
}

at_prompt() {
  start_pane prompt $'gudgeon on a terminal\nCtrl-C at the second prompt\n' || return
  answer "Connecting rod length [2.4] ?" 3 || return
  wait_or_fail 20 "prompt \"Crank radius [0.6] ?\" shown" pane_shows "Crank radius [0.6] ?" || return
  tmux_ send-keys -t "$pane" -l -- "0.7"
  tmux_ send-keys -t "$pane" C-c
  await_end || return
  expect_ended_without_report 130
}

in_graphics
at_prompt
finish
