#!/usr/bin/env bash
# The program driven through pipes, as a script or a server would run it.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
fixtures=$here/../fixtures
unset DISPLAY WAYLAND_DISPLAY

# run <dir> <input>: runs the program in <dir>, leaving stdout, stderr and the exit code.
run() {
  mkdir -p "$1"
  (cd "$1" && printf "$2" | "$gudgeon" >stdout 2>stderr; echo $? >code)
}

dialogue="Units of measurement don't matter but must be consistent
Connecting rod length [2.4] ? Radius measured from crank center to connecting rod driver center
Crank radius [0.6] ? Angular increment [5 deg] ? "
closing="
Your data is on: TOLM.OUT"

# Three empty answers: the defaults, the whole dialogue, the reference report.
run "$scratch/defaults" '\n\n\n'
expect_eq "defaults: stdout" "$dialogue$closing" "$(cat "$scratch/defaults/stdout")"
expect_eq "defaults: exit code" 0 "$(cat "$scratch/defaults/code")"
cmp -s "$fixtures/TOLM-default.OUT" "$scratch/defaults/TOLM.OUT" || fail "defaults: report differs from the reference"
expect_eq "defaults: report size" 1370 "$(stat -c %s "$scratch/defaults/TOLM.OUT")"
expect_eq "defaults: stdout ends with a line end" 1 "$(tail -c 1 "$scratch/defaults/stdout" | od -An -c | grep -c '\\n')"
# One line on stderr: no display, and Esc (here the end of input) ends the run.
expect_eq "defaults: stderr lines" 1 "$(wc -l <"$scratch/defaults/stderr")"
grep -q 'no display found.*Esc' "$scratch/defaults/stderr" || fail "defaults: stderr note: $(cat "$scratch/defaults/stderr")"

# No input at all is the same as three empty lines.
run "$scratch/no-input" ''
expect_eq "no input: stdout" "$dialogue$closing" "$(cat "$scratch/no-input/stdout")"
cmp -s "$fixtures/TOLM-default.OUT" "$scratch/no-input/TOLM.OUT" || fail "no input: report differs"

# An Esc byte after the answers ends the graphics phase just as the end of input does.
run "$scratch/esc" '\n\n\n\033'
expect_eq "esc byte: stdout" "$dialogue$closing" "$(cat "$scratch/esc/stdout")"
expect_eq "esc byte: exit code" 0 "$(cat "$scratch/esc/code")"

# Typed values, and a step that does not divide 180.
run "$scratch/typed" '3\n1\n7\n'
rows=$(tail -n +12 "$scratch/typed/TOLM.OUT")
expect_eq "typed: rows" 26 "$(printf '%s\n' "$rows" | wc -l)"
expect_eq "typed: last row angle" "  175.000" "$(printf '%s\n' "$rows" | tail -n 1 | cut -c 1-9)"
expect_eq "typed: parameters" "Connecting rod length = 3.0000" "$(sed -n 2p "$scratch/typed/TOLM.OUT" | tr -d '\r')"

# A step that could never finish is refused and asked again; the end of input gives 5.
run "$scratch/refused" '\n\n0\n-1\n'
out=$(cat "$scratch/refused/stdout")
expect_eq "refused: asked three times" 3 "$(grep -o 'Angular increment \[5 deg\] ? ' <<<"$out" | wc -l)"
refusals=$(grep -o 'The angular increment must.*' <<<"$out")
expect_eq "refused: two refusals" "The angular increment must be positive and reach 180 within 10,000,000 steps
The angular increment must be positive and reach 180 within 10,000,000 steps" "$refusals"
# On a terminal the line starts in column 1 (the answer's Enter is echoed): it must not wrap.
expect_eq "refused: the line fits 79 columns" "" "$(awk 'length > 79' <<<"$refusals")"
expect_eq "refused: exit code" 0 "$(cat "$scratch/refused/code")"
cmp -s "$fixtures/TOLM-default.OUT" "$scratch/refused/TOLM.OUT" || fail "refused: report differs"

# Answers that are not wholly one number are refused, one line each, and asked again; an
# empty answer after a refusal keeps the default, and the end of input takes the rest.
run "$scratch/not-numbers" 'abc\n2,4\n 2.8 \n1e400\n\nnan\n'
expect_eq "not numbers: stdout" "Units of measurement don't matter but must be consistent
Connecting rod length [2.4] ? not a number: \"abc\"
Connecting rod length [2.4] ? not a number: \"2,4\" (use a point for decimals)
Connecting rod length [2.4] ? Radius measured from crank center to connecting rod driver center
Crank radius [0.6] ? not a finite number: \"1e400\" (too large)
Crank radius [0.6] ? Angular increment [5 deg] ? not a finite number: \"nan\"
Angular increment [5 deg] ? $closing" "$(cat "$scratch/not-numbers/stdout")"
expect_eq "not numbers: exit code" 0 "$(cat "$scratch/not-numbers/code")"
expect_eq "not numbers: parameters" "Connecting rod length = 2.8000
Crank throw = 0.6000
Angular increment = 5.0000 deg" "$(sed -n 2,4p "$scratch/not-numbers/TOLM.OUT" | tr -d '\r')"

# A report that cannot be opened: the failure line and the bell, exit code 1, no closing line.
mkdir -p "$scratch/no-open/TOLM.OUT"
run "$scratch/no-open" '\n\n\n'
expect_eq "open failure: stdout" "$dialogue""FAILED TO OPEN OUTPUT FILE: TOLM.OUT
"$'\a' "$(cat "$scratch/no-open/stdout")"
expect_eq "open failure: exit code" 1 "$(cat "$scratch/no-open/code")"

# A report that cannot be written (here a file-size limit of 512 bytes, with SIGXFSZ
# ignored so that the write fails instead of killing the run) is a failure too.
mkdir -p "$scratch/full"
(cd "$scratch/full" && trap '' XFSZ && ulimit -f 1 && printf '\n\n\n' | "$gudgeon" >stdout 2>stderr; echo $? >code)
expect_eq "write failure: stdout" "$dialogue""FAILED TO WRITE OUTPUT FILE: TOLM.OUT
"$'\a' "$(cat "$scratch/full/stdout")"
expect_eq "write failure: exit code" 1 "$(cat "$scratch/full/code")"

finish
