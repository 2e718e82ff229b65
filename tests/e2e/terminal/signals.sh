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
signal_in_graphics QUIT 131

# Ctrl-Z in the graphics phase gives the screen back to the shell; fg gives the program its
# screen and key modes again, and the run ends normally. Job control needs an interactive
# shell (whose line editor sets modes of its own, so they are checked only after fg).
alternate_screen() { [[ "$(tmux_ display-message -p -t "$pane" '#{alternate_on}')" == "$1" ]]; }
# shows_again <text> <cursor>: the pane shows that screen with the cursor there.
shows_again() { [[ "$(pane_text)" == "$1" && "$(cursor)" == "$2" ]]; }
# stop_and_fg <label>: Ctrl-Z, the shell's screen, fg, and the dialogue where it was.
stop_and_fg() {
  local before where
  before=$(pane_text) where=$(cursor)
  tmux_ send-keys -t "$pane" C-z
  wait_or_fail 20 "$1: the normal screen while stopped" alternate_screen 0 || return
  wait_or_fail 20 "$1: the shell's modes while stopped" pane_shows "Stopped" || return
  tmux_ send-keys -t "$pane" -l -- 'fg; echo "EXIT=$?"'
  tmux_ send-keys -t "$pane" Enter
  wait_or_fail 20 "$1: the alternate screen again" alternate_screen 1 || return
  if ! wait_for 20 shows_again "$before" "$where"; then
    fail "$1: after fg the screen is not the dialogue as it was (cursor $where, now $(cursor))"
    diff <(printf '%s\n' "$before") <(pane_text) | head -20 >&2
  fi
}
stop_and_continue() {
  pane=stop
  control=$scratch/stop
  mkdir -p "$control"
  tmux_ new-session -d -s "$pane" -x 80 -y 25 \
    env -u DISPLAY -u WAYLAND_DISPLAY PS1='$ ' bash --norc --noprofile -i || {
    fail "stop: tmux did not start"
    return
  }
  wait_or_fail 20 "the shell's prompt" pane_shows '$' || return
  tmux_ send-keys -t "$pane" -l -- "cd '$control' && '$gudgeon'"
  tmux_ send-keys -t "$pane" Enter
  # Stopped at a prompt first: the dialogue so far comes back, and the answer goes on.
  answer "Connecting rod length [2.4] ?" "" || return
  wait_or_fail 20 "the second prompt" pane_shows "Crank radius [0.6] ?" || return
  stop_and_fg "at a prompt" || return
  answer "Crank radius [0.6] ?" "" && answer "Angular increment [5 deg] ?" "" || return
  await_graphics || return
  stop_and_fg "in the graphics phase" || return
  wait_or_fail 20 "keys without echo again" key_mode || return
  tmux_ send-keys -t "$pane" Escape
  wait_or_fail 20 "the run ended normally" pane_shows "EXIT=0" || return
  pane_shows "Your data is on: TOLM.OUT" || fail "stop: no closing line"
  [[ -f "$control/TOLM.OUT" ]] || fail "stop: no report"
}
stop_and_continue
finish
