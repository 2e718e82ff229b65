#!/usr/bin/env bash
# Runs ended by a signal in the graphics phase: the terminal is given back (screen, cursor,
# modes), the exit code is 128 + the signal's number, and there is no report and no
# closing line.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
source "$here/tmux_lib.sh"

# signal_in_graphics <signal> <exit code>. The cursor stands after a prompt-like text, so
# its column has to come back too.
signal_in_graphics() {
  start_pane "sig$1" $'gudgeon on a terminal\nended by a signal\nready>' || return
  answer_dialogue "" "" "" || return
  await_graphics || return
  kill -s "$1" "$program_pid"
  await_end || return
  expect_ended_without_report "$2"
}

signal_in_graphics TERM 143
signal_in_graphics HUP 129
finish
