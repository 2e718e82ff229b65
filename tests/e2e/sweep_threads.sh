#!/usr/bin/env bash
# The sweep's threads seen from outside: as many as the CPUs the process may run on (none
# at all on one CPU), and when the system refuses them the run goes on without them. Both
# give the bytes of any other run. Thread starts are counted with strace (clone calls of
# the program alone), refusals made with an address-space limit below a thread's stack.
# Usage: sweep_threads.sh GUDGEON
source "$(dirname "$0")/lib.sh"
gudgeon=$(realpath "$1")
require_tools strace taskset
cd "$scratch" || exit 1
# The leak checker cannot run under ptrace; leaks are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cpus=$(nproc)
args=(--batch --step 0.001 --rod 0.5 --radius 1 --csv sweep.csv --rpm 3000)

# run <dir> <command prefix...>: runs the program there; its exit code in <dir>/code.
run() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && "$@" "$gudgeon" "${args[@]}" >stdout 2>stderr; echo $? >code)
}
# same_as_reference <dir>: every file and stream as the reference run's.
same_as_reference() {
  local f
  for f in code stdout stderr TOLM.OUT sweep.csv; do
    cmp -s "reference/$f" "$1/$f" || fail "$1: $f differs from the reference run's"
  done
}
# first_cpus <n>: the first n CPUs this process may run on, as taskset -c takes them.
first_cpus() {
  local range from to list=()
  IFS=, read -ra ranges <<<"$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)"
  for range in "${ranges[@]}"; do
    from=${range%-*} to=${range#*-}
    for ((c = from; c <= to && ${#list[@]} < $1; c++)); do list+=("$c"); done
  done
  (IFS=,; echo "${list[*]}")
}
# clones <strace log>: threads the program started.
clones() { grep -cE '^[0-9]+ +clone3?\(' "$1"; }

run reference env
expect_eq "the reference run's exit code" 0 "$(<reference/code)"
[[ $(grep -c 'DOMAIN' reference/stderr) -gt 1000 ]] || fail "the reference run said no DOMAIN lines"

# One CPU: not one thread started. Two: two workers, unless a CPU quota allows fewer (as
# many as an unbound run starts, then). Unbound: at most eight.
run one-cpu strace -f -qq -e trace=clone,clone3 -o "$scratch/one-cpu.strace" taskset -c "$(first_cpus 1)"
expect_eq "threads started on one CPU" 0 "$(clones one-cpu.strace)"
same_as_reference one-cpu
run unbound strace -f -qq -e trace=clone,clone3 -o "$scratch/unbound.strace" env
unbound=$(clones unbound.strace)
((unbound <= 8)) || fail "an unbound run started $unbound threads"
same_as_reference unbound
if ((cpus >= 2)); then
  run two-cpus strace -f -qq -e trace=clone,clone3 -o "$scratch/two-cpus.strace" taskset -c "$(first_cpus 2)"
  expect_eq "threads started on two CPUs" $((unbound < 2 ? unbound : 2)) "$(clones two-cpus.strace)"
  same_as_reference two-cpus
fi

# Refused threads: the smallest address space (MiB) in which the one-CPU run succeeds is
# too small for another 8 MiB thread stack, so there every worker the run wants is refused.
fits() { # fits <MiB> [taskset -c CPU]: the run succeeds under that limit (an abort is quiet)
  (ulimit -s 8192 && ulimit -v $(($1 * 1024)) && cd "$scratch" &&
    "${@:2}" "$gudgeon" "${args[@]}" >/dev/null 2>&1) 2>/dev/null
}
if ((cpus < 2)); then
  echo "SKIP (in part): one CPU here, so no run wants a thread" >&2
elif ! fits 4096 taskset -c "$(first_cpus 1)"; then
  # A sanitizer's shadow memory needs far more address space than any limit tried.
  echo "SKIP (in part): the program does not run in 4 GiB of address space" >&2
else
  low=1 high=4096
  while ((high - low > 1)); do
    mid=$(((low + high) / 2))
    if fits "$mid" taskset -c "$(first_cpus 1)"; then high=$mid; else low=$mid; fi
  done
  limit=$((high + 2))
  mkdir -p refused
  (ulimit -s 8192 && ulimit -v $((limit * 1024)) && cd refused &&
    strace -f -qq -e trace=clone,clone3,mmap -o "$scratch/refused.strace" \
      "$gudgeon" "${args[@]}" >stdout 2>stderr; echo $? >code)
  expect_eq "threads started in $limit MiB" 0 "$(clones refused.strace)"
  grep -qE 'mmap\(NULL, 83[0-9]{5},.* = -1 ENOMEM' refused.strace ||
    fail "no thread stack was refused in $limit MiB: the test proves nothing"
  same_as_reference refused
fi
finish
