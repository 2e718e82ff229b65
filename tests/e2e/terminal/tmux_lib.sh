# Helpers for running the program on a real terminal: a pane of a private tmux server,
# 80x25, that shows some text before the program starts. Sourced after ../lib.sh.
terminal_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

require_tools tmux perl stty

# Private socket and configuration: nothing of the user's tmux takes part, tests that run in
# parallel do not meet, and the socket goes with the scratch directory. No status line, so
# the pane is the whole 80x25 window.
printf 'set -g status off\n' >"$scratch/tmux.conf"
unset TMUX
tmux_() { tmux -S "$scratch/tmux.sock" -f "$scratch/tmux.conf" "$@"; }

# Programs still running when the test ends (a failed wait) are killed, by the pid they
# wrote and only while that pid is still the program.
stop_programs() {
  local file pid
  for file in "$scratch"/*/pid; do
    [[ -f "$file" ]] || continue
    pid=$(<"$file")
    [[ /proc/$pid/exe -ef "$gudgeon" ]] && kill -KILL "$pid" 2>/dev/null
  done
  return 0
}
cleanup_hooks+=(stop_programs "tmux_ kill-server 2>/dev/null")

pane=""      # the session (one pane) that the helpers below work on
control=""   # its control directory: before, go, pid, code, stty, typed, run/

pane_text() { tmux_ capture-pane -p -t "$pane"; }
pane_shows() { [[ $(pane_text) == *"$1"* ]]; }  # no grep -q: under pipefail its early exit can fail the pipe
cursor() { tmux_ display-message -p -t "$pane" '#{cursor_x},#{cursor_y}'; }
pane_modes() { stty -a -F "$(tmux_ display-message -p -t "$pane" '#{pane_tty}')"; }
# has_mode <stty -a output> <setting>: "echo" does not match "-echo" nor "echoe".
has_mode() { grep -qE -- "(^|[[:space:]])$2([[:space:]]|$)" <<<"$1"; }
key_mode() {
  local modes
  modes=$(pane_modes) && has_mode "$modes" -icanon && has_mode "$modes" -echo
}
# Bytes typed on the pane's terminal that no one has read yet (FIONREAD; perl is part of
# every Debian system).
unread_input() {
  perl -e 'open(my $tty, "<", $ARGV[0]) or die "$ARGV[0]: $!\n";
           my $count = pack("i", 0); ioctl($tty, 0x541B, $count) or die "FIONREAD: $!\n";
           print unpack("i", $count), "\n";' "$(tmux_ display-message -p -t "$pane" '#{pane_tty}')"
}
input_taken() { [[ "$(unread_input)" == 0 ]]; }
ended() { [[ -f "$control/code" ]]; }
file_exists() { [[ -f "$1" ]]; }

show_pane() {
  echo "--- pane $pane (cursor $(cursor 2>/dev/null)):" >&2
  pane_text 2>&1 | sed 's/^/|/' >&2
  echo "---" >&2
}

# wait_or_fail <seconds> <what> <command...>: on a timeout, a failure and the pane's contents.
wait_or_fail() {
  local timeout=$1 what=$2
  shift 2
  wait_for "$timeout" "$@" && return 0
  fail "$pane: $what (not within $timeout s)"
  show_pane
  return 1
}

# start_pane <name> <text> [input file]: a new session <name> whose pane shows <text> with
# the cursor right after it (no trailing blanks on its lines: the capture drops them). Then
# the program is started on the pane's terminal, reading the input file if one is given.
# Leaves the screen and cursor found before the program in before_screen and before_cursor.
start_pane() {
  pane=$1
  control=$scratch/$1
  mkdir -p "$control/run"
  printf '%s' "$2" >"$control/before"
  mkfifo "$control/go"
  tmux_ new-session -d -s "$pane" -x 80 -y 25 \
    bash "$terminal_dir/pane.sh" "$control" "$gudgeon" ${3:+"$3"} || {
    fail "$pane: tmux did not start"
    return 1
  }
  local last=${2##*$'\n'} newlines=${2//[!$'\n']/}
  expected_cursor="${#last},${#newlines}"
  wait_or_fail 20 "the text before the run is shown" text_shown "${2%$'\n'}" || return 1
  before_screen=$(pane_text)
  before_cursor=$(cursor)
  local modes
  modes=$(pane_modes)
  if ! has_mode "$modes" icanon || ! has_mode "$modes" echo; then
    fail "$pane: the terminal is not in canonical mode with echo before the run"
    return 1
  fi
  timeout 20 bash -c 'echo go >"$1"' _ "$control/go" || {
    fail "$pane: the pane did not take the go"
    show_pane
    return 1
  }
  wait_or_fail 20 "the program started" file_exists "$control/pid" || return 1
  program_pid=$(<"$control/pid")
}
text_shown() {
  [[ "$(cursor)" == "$expected_cursor" ]] &&
    [[ "$(pane_text | head -n "$(wc -l <<<"$1")")" == "$1" ]]
}

# answer <prompt> <text>: waits until <prompt> is on the pane, then types <text> and Enter.
answer() {
  local prompt=$1 text=$2
  wait_or_fail 20 "prompt \"$prompt\" shown" pane_shows "$prompt" || return 1
  [[ -n "$text" ]] && tmux_ send-keys -t "$pane" -l -- "$text"
  tmux_ send-keys -t "$pane" Enter
}

# The three prompts answered with the given texts (empty for the default).
answer_dialogue() {
  answer "Connecting rod length [2.4] ?" "$1" &&
    answer "Crank radius [0.6] ?" "$2" &&
    answer "Angular increment [5 deg] ?" "$3"
}

# Waits until the program is in the graphics phase: the headless note is on the pane and the
# terminal delivers keys one at a time without echo.
await_graphics() {
  wait_or_fail 20 "the note that no display was found" pane_shows "no display found" &&
    wait_or_fail 20 "keys read without canonical mode and echo" key_mode
}

await_end() {
  wait_or_fail 20 "the program ended" ended || return 1
  exit_code=$(<"$control/code")
  after_screen=$(pane_text) && after_cursor=$(cursor) && return 0
  fail "$pane: the pane is gone after the run"
  return 1
}

# After the run the shell's terminal works as before: stty shows canonical mode and echo,
# and a line typed with a correction arrives corrected and is echoed where the cursor was.
expect_modes_restored() {
  local modes
  modes=$(<"$control/stty")
  has_mode "$modes" icanon || fail "$pane: canonical mode not restored"
  has_mode "$modes" echo || fail "$pane: echo not restored"
  local row=${after_cursor#*,}
  local line
  line=$(sed -n "$((row + 1))p" <<<"$after_screen")
  tmux_ send-keys -t "$pane" -l -- "abx"
  tmux_ send-keys -t "$pane" BSpace
  tmux_ send-keys -t "$pane" -l -- "c"
  tmux_ send-keys -t "$pane" Enter
  wait_or_fail 20 "the typed line arrived" file_exists "$control/typed" || return 1
  expect_eq "$pane: line typed after the run (erase applies)" "abc" "$(<"$control/typed")"
  wait_or_fail 20 "the typed line echoed" row_is "$row" "${line}abc"
}
row_is() { [[ "$(pane_text | sed -n "$(($1 + 1))p")" == "$2" ]]; }

# A run ended by a signal: the screen and the cursor found at start, no closing line, no report.
expect_ended_without_report() {
  local code=$1
  expect_eq "$pane: exit code" "$code" "$exit_code"
  expect_eq "$pane: screen after the run" "$before_screen" "$after_screen"
  expect_eq "$pane: cursor after the run" "$before_cursor" "$after_cursor"
  [[ -e "$control/run/TOLM.OUT" ]] && fail "$pane: a report was written"
  expect_modes_restored
}
