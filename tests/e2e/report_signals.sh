#!/usr/bin/env bash
# Signals that land while the real program writes a long report (1.8 million rows or more),
# and input that never ends a line: a signalled run keeps the old TOLM.OUT, a run that wins
# the race writes the whole new one, never a part; no temporary file may stay, and memory
# must not grow with a line.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
unset DISPLAY WAYLAND_DISPLAY

old=$'old report\r\n'
# Runs of 1.8, 5 and 10 million rows (52, 145 and 290 MB): a signal that finds the write
# already done is tried again on the next.
steps=(0.0001 0.000036 0.000018)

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
ended() { ! kill -0 "$pid" 2>/dev/null; }

# await_temporary <bytes>: polls every 10 ms until the temporary file holds that much
# (status 0) or the run has ended (status 1). A run that never gets there is killed by
# ctest's timeout.
await_temporary() {
  local size
  until size=$(temporary_size) && ((size >= $1)); do
    ended && return 1
    sleep 0.01
  done
}

# The whole report of a step, made only when a run finished before its signal.
reference_of() {
  local step=$1 reference=$scratch/reference-$1
  if [[ ! -f $reference/TOLM.OUT ]]; then
    mkdir -p "$reference"
    (cd "$reference" && printf '\n\n%s\n' "$step" | "$gudgeon" >/dev/null 2>&1) ||
      fail "the reference run of step $step failed"
  fi
  printf '%s' "$reference/TOLM.OUT"
}

# signal_during_write <signal> <bytes>: the signal once the temporary file holds that much,
# which must end the run with 128 + N, the old report intact and no temporary file left. A
# run that finishes first (or renames before the signal lands) must have written the whole
# new report; then a longer run is tried.
signal_during_write() {
  local signal=$1 bytes=$2 step code left sent
  for step in "${steps[@]}"; do
    local name=$signal-at-$bytes-step-$step
    dir=$scratch/$name
    mkdir -p "$dir"
    printf '%s' "$old" >"$dir/TOLM.OUT"
    printf '\n\n%s\n' "$step" >"$dir.in"
    (cd "$dir" && exec "$gudgeon" <"$dir.in" >/dev/null 2>"$dir.stderr") &
    pid=$!
    pids+=("$pid")
    sent=no
    if await_temporary "$bytes"; then
      kill -s "$signal" "$pid" 2>/dev/null && sent=yes
    fi
    wait "$pid"
    code=$?
    left=$(find "$dir" -maxdepth 1 -name '.TOLM.OUT.*')
    [[ -z $left ]] || fail "$name: temporary file left behind: $left"
    if [[ $sent == yes && $(cat "$dir/TOLM.OUT"; echo .) == "$old." ]]; then
      expect_eq "$name: exit code" "$((128 + $(kill -l "$signal")))" "$code"
      echo "$name: the signal landed during the write"
      return 0
    fi
    # The write won the race: that is only allowed with the whole new report.
    cmp -s "$dir/TOLM.OUT" "$(reference_of "$step")" ||
      fail "$name: neither the old report nor the whole new one (exit code $code)"
    echo "$name: the write finished first (signal sent: $sent, exit code $code); a longer run next"
  done
  fail "$signal at $bytes bytes: no run of ${steps[*]} was still writing when the signal came"
}

signal_during_write TERM 1
signal_during_write TERM 16000000
signal_during_write TERM 40000000
signal_during_write HUP 8000000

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
