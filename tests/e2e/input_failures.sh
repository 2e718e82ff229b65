#!/usr/bin/env bash
# Failures are failures: a read error on standard input and memory running out end the
# run with one line naming them and exit code 1, and leave the report as it was.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
fixtures=$here/../fixtures
unset DISPLAY WAYLAND_DISPLAY

# fresh <dir>: a folder holding the report of an earlier run.
fresh() {
  mkdir -p "$1"
  printf 'an earlier report\r\n' >"$1/TOLM.OUT"
}

# expect_untouched <name> <dir>: the earlier report is still there and nothing beside it.
expect_untouched() {
  expect_eq "$1: the earlier report" "an earlier report"$'\r' "$(cat "$2/TOLM.OUT")"
  expect_eq "$1: files left" "TOLM.OUT stderr stdout" "$(ls -A "$2" | tr '\n' ' ' | sed 's/ $//')"
}

# --- read errors: each row is the case, the command (run in its folder), the exit code, the
# last line on stderr and stdout.
dialogue_start="Units of measurement don't matter but must be consistent
Connecting rod length [2.4] ? "
rows=(
  "folder at the first prompt|$gudgeon </|1|gudgeon: standard input: Is a directory|$dialogue_start"
  "folder in the graphics phase|$gudgeon -l 3 -r 1 -s 5 </|1|gudgeon: standard input: Is a directory|"
  "folder, the window not wanted|$gudgeon --headless -l 3 </|1|gudgeon: standard input: Is a directory|"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name command code last_err expected_out <<<"$row"
  dir=$scratch/read/${name// /-}
  fresh "$dir"
  (cd "$dir" && eval "$command" >stdout 2>stderr; echo $? >../${name// /-}.code)
  expect_eq "$name: exit code" "$code" "$(cat "$scratch/read/${name// /-}.code")"
  expect_eq "$name: stderr" "$last_err" "$(tail -n 1 "$dir/stderr")"
  expect_untouched "$name" "$dir"
done
# Where the prompt comes, the dialogue up to it; where no prompt comes, nothing.
expect_eq "folder at the first prompt: stdout" "$dialogue_start" \
  "$(cat "$scratch/read/folder-at-the-first-prompt/stdout")"
expect_eq "folder in the graphics phase: stdout" "" \
  "$(cat "$scratch/read/folder-in-the-graphics-phase/stdout")"
expect_eq "folder, the window not wanted: stdout" \
  "Units of measurement don't matter but must be consistent
Radius measured from crank center to connecting rod driver center
Crank radius [0.6] ? " "$(cat "$scratch/read/folder,-the-window-not-wanted/stdout")"

# The terminal goes while the second prompt waits, SIGHUP ignored (nohup): the read fails
# with EIO, and the rod length typed is no reason to write a report of defaults.
if command -v python3 >/dev/null; then
  dir=$scratch/hangup
  fresh "$dir"
  code=$(python3 "$here/hangup_input.py" "$dir" '3\n' "Crank radius [0.6] ? " "$gudgeon")
  helper=$?
  if ((helper == 0)); then
    expect_eq "terminal gone: exit code" 1 "$code"
    expect_eq "terminal gone: stderr" "gudgeon: standard input: Input/output error" \
      "$(cat "$dir/stderr")"
    expect_eq "terminal gone: stdout ends at the second prompt" "Crank radius [0.6] ? " \
      "$(tail -n 1 "$dir/stdout")"
    expect_untouched "terminal gone" "$dir"
  elif ((helper == 77)); then
    echo "note: the terminal case is skipped here"
  else
    fail "terminal gone: the helper failed ($helper)"
  fi
else
  echo "note: no python3, the terminal case is skipped"
fi

# --- memory: address-space limits from too small to load the program up to enough. Each run
# either cannot start (the loader says so: not ours), or says "gudgeon: out of memory" and
# leaves the earlier report, or writes the whole report; never an abort or a core dump.
# Sanitizers reserve terabytes of address space, and an emulator its own: no limit fits.
memory_limits() {
  local kb dir code last out_of_memory=0 written=0
  for ((kb = 4000; kb <= 16000; kb += 250)); do
    dir=$scratch/memory/$kb
    fresh "$dir"
    (cd "$dir" && ulimit -c 0 && ulimit -v "$kb" && printf '\n\n\n' | "$gudgeon" >stdout 2>stderr
     echo $? >../$kb.code)
    code=$(cat "$scratch/memory/$kb.code")
    last=$(tail -n 1 "$dir/stderr")
    case $code in
      127)
        # The loader's own words: it cannot map a library, or its own allocation failed.
        [[ $last == *"error while loading shared libraries"* || $last == "out of memory" ]] ||
          fail "$kb kB: exit 127: $last" ;;
      1)
        expect_eq "$kb kB: stderr" "gudgeon: out of memory" "$last"
        expect_untouched "$kb kB" "$dir"
        out_of_memory=$((out_of_memory + 1)) ;;
      0)
        cmp -s "$fixtures/TOLM-default.OUT" "$dir/TOLM.OUT" || fail "$kb kB: exit 0 without the report"
        written=$((written + 1)) ;;
      *)
        fail "$kb kB: exit code $code: $(tail -n 3 "$dir/stderr")" ;;
    esac
  done
  echo "memory limits: $out_of_memory ran out of memory, $written wrote the report"
  ((out_of_memory > 0)) || fail "no limit ran out of memory once the program had started"
  ((written > 0)) || fail "no limit was enough for a whole run"
}
# The library list whole, not piped into grep -q: with pipefail, grep leaving first kills ldd
# with SIGPIPE, and the pipeline would say "no sanitizer" at random.
libraries=$(ldd "$gudgeon" 2>/dev/null || true)
if [[ $libraries == *libasan* || $libraries == *libtsan* ]] || ! head -c 4 "$gudgeon" | grep -q ELF; then
  echo "note: the memory limits are skipped for this build"
else
  memory_limits
fi

finish
