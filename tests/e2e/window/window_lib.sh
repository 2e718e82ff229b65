# Helpers of the window end-to-end tests, sourced after ../lib.sh: a private Xvfb, the real
# program fed through a FIFO that stays open, the simulator's framebuffer PNGs for the same
# inputs, pointer and key injection, and screenshots compared pixel by pixel. Everything
# started here is stopped by the EXIT trap of lib.sh, on success and on failure alike.
#
# Expects: gudgeon, gudgeon_sim, shot_compare, close_window (paths), fixtures (the test
# fixtures directory) and artifacts (a directory in the build tree for the images of a
# failed comparison).

require_tools Xvfb xdotool import

# Images of an earlier failed run would be mistaken for this one's.
[[ -n "${artifacts:-}" ]] && rm -rf "$artifacts"

# The window is 2x, so framebuffer pixel (x, y) is window pixel (2x + 1, 2y + 1).
at_2x() { echo $((2 * $1 + 1)); }

# running <pid>: true while the process exists and has not ended (a zombie has ended).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) && [[ "$state" != Z ]]
}

# start_xvfb [WIDTHxHEIGHT]: a display of our own (1280x1024 unless told); parallel tests
# start at different numbers and step past any number that is taken. Sets DISPLAY. Extra
# server arguments may be given in the array xvfb_args; its log is $scratch/xvfb.log.
start_xvfb() {
  local size=${1:-1280x1024} n tries ready=$scratch/xvfb.ready
  n=$((100 + ($$ % 700)))
  for ((tries = 0; tries < 100; tries++, n = 100 + (n - 99) % 800)); do
    : >"$ready"
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp ${xvfb_args[@]+"${xvfb_args[@]}"} \
      -displayfd 9 9>"$ready" \
      2>>"$scratch/xvfb.log" &
    xvfb_pid=$!
    # Ready when it has written its number; gone when the number was taken.
    if wait_for 30 xvfb_settled && [[ -s "$ready" ]]; then
      cleanup_hooks+=("kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null")
      export DISPLAY=":$n"
      unset WAYLAND_DISPLAY
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  done
  echo "could not start Xvfb; its log:" >&2
  tail -20 "$scratch/xvfb.log" >&2
  return 1
}
xvfb_settled() { [[ -s "$scratch/xvfb.ready" ]] || ! running "$xvfb_pid"; }

# start_gudgeon <dir>: the program in <dir>, its standard input a FIFO held open on fd 3
# (answers are written with answer_defaults), stdout and stderr into files. Sets gudgeon_pid.
start_gudgeon() {
  run_dir=$1
  mkdir -p "$run_dir"
  mkfifo "$run_dir/stdin"
  (cd "$run_dir" && exec "$gudgeon" <stdin >stdout 2>stderr) &
  gudgeon_pid=$!
  cleanup_hooks+=("stop_gudgeon")
  exec 3>"$run_dir/stdin"
}
stop_gudgeon() {
  # Braces, so that only this close is quiet, not the rest of the test's stderr.
  { exec 3>&-; } 2>/dev/null
  if running "$gudgeon_pid"; then
    kill "$gudgeon_pid" 2>/dev/null
    wait "$gudgeon_pid" 2>/dev/null
  fi
}

# The three prompts answered with their defaults.
answer_defaults() { printf '\n\n\n' >&3; }

# find_window: waits for the program's window to be mapped. Sets wid.
find_window() {
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^gudgeon$' 2>/dev/null | head -n 1)
  [[ -n "$wid" ]]
}

window_size() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(WIDTH|HEIGHT)=')"
  echo "${WIDTH}x${HEIGHT}"
}

# simulate <name> <script lines...>: the simulator's run of the same inputs, its PNGs in
# $scratch/sim-<name>.
simulate() {
  local name=$1
  shift
  printf '%s\n' "$@" >"$scratch/sim-$name.script"
  "$gudgeon_sim" --dir "$scratch/sim-$name" "$scratch/sim-$name.script" \
    >"$scratch/sim-$name.stdout" 2>"$scratch/sim-$name.stderr" ||
    fail "simulator run $name: exit code $?"
}

# shows <expected png>: the window shows that framebuffer now.
shows() {
  import -window "$wid" "$scratch/shot.png" 2>/dev/null &&
    "$shot_compare" match "$scratch/shot.png" "$1" 2>/dev/null
}

# expect_screen <label> <expected png>: waits until the window shows the image; if it never
# does, keeps the last screenshot and a diff map in the artifacts directory.
expect_screen() {
  local label=$1 expected=$2
  if ! wait_for 20 shows "$expected"; then
    mkdir -p "$artifacts"
    cp "$scratch/shot.png" "$artifacts/$label-actual.png" 2>/dev/null
    cp "$expected" "$artifacts/$label-expected.png"
    "$shot_compare" match "$scratch/shot.png" "$expected" "$artifacts/$label-diff.png"
    fail "$label: the window does not show the simulator's screen (see $artifacts/$label-*.png)"
  fi
}

# expect_change <label> <before png> <after png> <x0 y0 x1 y1>: the framebuffer changed in
# that box only.
expect_change() {
  local label=$1
  shift
  "$shot_compare" changes "$@" || fail "$label: the screen did not change in that box alone"
}

# pointer_at <framebuffer x> <framebuffer y> <xdotool actions...>
pointer_at() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove --window "$wid" "$(at_2x "$x")" "$(at_2x "$y")" "$@"
}

# pointer_on <framebuffer x> <framebuffer y>: the real pointer is over the centre of that
# pixel of the 2x window.
pointer_on() {
  local X Y x y
  eval "$(xdotool getwindowgeometry --shell "$wid" | grep -E '^(X|Y)=')"
  x=$X y=$Y
  eval "$(xdotool getmouselocation --shell | grep -E '^(X|Y)=')"
  ((X == x + $(at_2x "$1") && Y == y + $(at_2x "$2")))
}

# wait_for_end: waits for the program to end and leaves its exit code in gudgeon_code.
wait_for_end() {
  if ! wait_for 30 gudgeon_ended; then
    fail "the program did not end"
    return 1
  fi
  wait "$gudgeon_pid"
  gudgeon_code=$?
}
gudgeon_ended() { ! running "$gudgeon_pid"; }

# cpu_ticks <pid>: user + system time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

dialogue="Units of measurement don't matter but must be consistent
Connecting rod length [2.4] ? Radius measured from crank center to connecting rod driver center
Crank radius [0.6] ? Angular increment [5 deg] ? "
closing="
Your data is on: TOLM.OUT"

# expect_clean_end <label> [what the graphics phase wrote to stdout]: exit code 0, the
# dialogue and the closing line on stdout, the report that the default answers give.
expect_clean_end() {
  local label=$1 during=${2:-}
  wait_for_end || return
  expect_eq "$label: exit code" 0 "$gudgeon_code"
  if [[ -s "$run_dir/stderr" ]]; then
    fail "$label: the program wrote to stderr:"
    head -c 4000 "$run_dir/stderr" >&2
  fi
  expect_eq "$label: stdout" "$dialogue$during$closing" "$(cat "$run_dir/stdout")"
  cmp -s "$fixtures/TOLM-default.OUT" "$run_dir/TOLM.OUT" ||
    fail "$label: TOLM.OUT missing or different from the reference"
}
