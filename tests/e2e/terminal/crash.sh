#!/usr/bin/env bash
# Crash signals on a real terminal, in the graphics phase (keys read one at a time, the
# alternate screen) and at a prompt: the terminal is given back as it was found, the run
# ends by the signal itself (exit status 128 + its number from the shell), and no report
# and no temporary file are left.
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
source "$here/tmux_lib.sh"
# The crash is the point; its core file is not wanted, and in a sanitized build the
# sanitizer's own report and abort would stand in for the handler under test.
ulimit -c 0
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0"

no_temporary_file() {
  local left
  left=$(find "$control/run" -maxdepth 1 -name '.TOLM.OUT.*')
  [[ -z $left ]] || fail "$pane: temporary file left behind: $left"
}

# crash_in_graphics <signal>
crash_in_graphics() {
  start_pane "graphics-$1" $'gudgeon on a terminal\ncrashed in the graphics phase\nready>' || return
  answer_dialogue "" "" "" || return
  await_graphics || return
  kill -s "$1" "$program_pid"
  await_end || return
  expect_ended_without_report "$((128 + $(kill -l "$1")))"
  no_temporary_file
}

crash_at_prompt() {
  start_pane "prompt-$1" $'gudgeon on a terminal\ncrashed at the second prompt\n' || return
  answer "Connecting rod length [2.4] ?" 3 || return
  wait_or_fail 20 "prompt \"Crank radius [0.6] ?\" shown" pane_shows "Crank radius [0.6] ?" || return
  kill -s "$1" "$program_pid"
  await_end || return
  expect_ended_without_report "$((128 + $(kill -l "$1")))"
}

for signal in SEGV ABRT BUS FPE ILL; do
  crash_in_graphics "$signal"
done
crash_at_prompt SEGV
finish
