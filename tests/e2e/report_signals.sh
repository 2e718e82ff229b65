#!/usr/bin/env bash
# Signals that end the real program while it writes a long report (1.8 million rows, about
# 52 MB), and input that never ends a line: TOLM.OUT must be the old report or the whole
# new one, never a part, no temporary file may stay, and memory must not grow with a line.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
unset DISPLAY WAYLAND_DISPLAY

old=$'old report\r\n'
long_answers='\n\n0.0001\n'

printf "$long_answers" >"$scratch/answers"
# The whole new report, for comparison.
mkdir -p "$scratch/reference"
(cd "$scratch/reference" && printf "$long_answers" | "$gudgeon" >/dev/null 2>&1) ||
  fail "the reference run failed"
reference=$scratch/reference/TOLM.OUT

pids=()
stop_started() {
  local pid
  for pid in "${pids[@]}"; do
    [[ /proc/$pid/exe -ef "$gudgeon" ]] && kill -KILL "$pid" 2>/dev/null
  done
  return 0
}
cleanup_hooks+=(stop_started)

temporary_size() {  # the size of the temporary report file, or nothing while there is none
  local file
  for file in "$dir"/.TOLM.OUT.*; do
    [[ -f $file ]] && stat -c %s "$file" 2>/dev/null && return 0
  done
  return 1
}
temporary_reached() { local size; size=$(temporary_size) && ((size >= $1)); }
ended() { ! kill -0 "$pid" 2>/dev/null; }

# signal_at <signal> <bytes written>: the signal once the temporary file holds that much.
# The run may finish first on a fast machine; then the new report must be whole.
caught=0
signal_at() {
  local signal=$1 bytes=$2 name=$1-at-$2
  dir=$scratch/$name
  mkdir -p "$dir"
  printf '%s' "$old" >"$dir/TOLM.OUT"
  (cd "$dir" && exec "$gudgeon" <"$scratch/answers" >/dev/null 2>"$dir.stderr") &
  pid=$!
  pids+=("$pid")
  if wait_for 60 temporary_reached "$bytes"; then
    kill -s "$signal" "$pid" 2>/dev/null
  fi
  wait "$pid"
  local code=$?
  if cmp -s "$dir/TOLM.OUT" "$reference"; then
    echo "$name: finished first (exit code $code)"
    expect_eq "$name: exit code of a finished run" 0 "$code"
  else
    caught=$((caught + 1))
    expect_eq "$name: old report kept" "$old." "$(cat "$dir/TOLM.OUT"; echo .)"
    expect_eq "$name: exit code" "$((128 + $(kill -l "$signal")))" "$code"
  fi
  local left
  left=$(find "$dir" -maxdepth 1 -name '.TOLM.OUT.*')
  [[ -z $left ]] || fail "$name: temporary file left behind: $left"
}

signal_at TERM 1
signal_at TERM 16000000
signal_at TERM 40000000
signal_at HUP 8000000
echo "$caught of 4 signals arrived during the write"

# Memory with a line that never ends: /dev/zero at the first prompt. Its peak resident size
# after some hundreds of megabytes must stay that of a run waiting on an empty pipe.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
read_bytes() { awk '/^rchar:/ { print $2 }' "/proc/$1/io"; }
read_at_least() { local n; n=$(read_bytes "$pid") && ((n >= $1)); }
prompt_shown() { grep -q 'Connecting rod length' "$scratch/idle.stdout"; }

mkdir -p "$scratch/idle" "$scratch/zero"
mkfifo "$scratch/idle.in"
(cd "$scratch/idle" && exec "$gudgeon" <"$scratch/idle.in" >"$scratch/idle.stdout" 2>/dev/null) &
pid=$!
pids+=("$pid")
exec 7>"$scratch/idle.in"
if wait_for 60 prompt_shown; then
  idle_kb=$(peak_kb "$pid")
else
  fail "the idle run did not show its first prompt"
fi
exec 7>&-
wait "$pid"

(cd "$scratch/zero" && exec "$gudgeon" </dev/zero >/dev/null 2>/dev/null) &
pid=$!
pids+=("$pid")
if wait_for 120 read_at_least 400000000; then
  zero_kb=$(peak_kb "$pid")
  echo "peak resident memory: ${idle_kb:-?} kB waiting, $zero_kb kB after 400 MB of one line"
  ((zero_kb <= ${idle_kb:-0} + 8192)) || fail "a line of 400 MB raised the peak from ${idle_kb:-?} kB to $zero_kb kB"
else
  fail "the run did not read 400 MB of /dev/zero"
fi
kill -TERM "$pid"
wait "$pid"
expect_eq "endless line: exit code after SIGTERM" 143 "$?"
[[ -e $scratch/zero/TOLM.OUT ]] && fail "endless line: a report was written"

finish
