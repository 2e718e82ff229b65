#!/usr/bin/env bash
# The command line of the real binary, without a display: --help and --version, every kind
# of usage error, prompts skipped by given values, batch runs and the files they write,
# and a file that cannot be written. Standard input is a pipe that never ends, so a run
# that reads it where it should not hangs and is caught by the timeout.
# Usage: cli.sh GUDGEON GUDGEON_SIM VERSION
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
gudgeon_sim=$(realpath "$2")
version=$3
unset DISPLAY WAYLAND_DISPLAY

mkfifo "$scratch/never"
exec 4<>"$scratch/never"  # held open for reading and writing: reads block, never EOF

# run <dir> <args...>: the program in <dir> (created), stdout, stderr and exit code kept
# beside it; 124 as the code if it had to be stopped.
run() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && timeout 60 "$gudgeon" "$@" <&4 >../"$(basename "$dir")".out \
    2>../"$(basename "$dir")".err; echo $? >../"$(basename "$dir")".code)
}
out() { cat "$1.out"; }
err() { cat "$1.err"; }
code() { cat "$1.code"; }
listing() { (cd "$1" && find . -mindepth 1 | sort | tr '\n' ' '); }

# --- help and version: their text, exit 0, nothing else -----------------------------------
for args in --help -h --version -V "--help --frob" "--batch --version"; do
  d=$scratch/info-${args// /_}
  mkdir -p "$d"
  printf 'old report\r\n' >"$d/TOLM.OUT"
  touch -d '2001-01-01' "$d/TOLM.OUT"
  # shellcheck disable=SC2086 # split on purpose
  run "$d" $args
  expect_eq "$args: exit code" 0 "$(code "$d")"
  expect_eq "$args: stderr" "" "$(err "$d")"
  expect_eq "$args: nothing touched" "./TOLM.OUT " "$(listing "$d")"
  expect_eq "$args: report untouched" "2001-01-01" "$(date -r "$d/TOLM.OUT" +%F)"
done
expect_eq "--version text" "gudgeon $version" "$(out "$scratch/info---version")"
expect_eq "-V text" "gudgeon $version" "$(out "$scratch/info--V")"
help=$(out "$scratch/info---help")
expect_eq "--help first line" "Usage: gudgeon [OPTION]..." "$(head -n 1 <<<"$help")"
expect_eq "-h is --help" "$help" "$(out "$scratch/info--h")"
for option in --rod= --radius= --step= --output= --batch --headless --png= --csv= --rpm= \
  --quiet --help --version; do
  grep -q -- "$option" <<<"$help" || fail "--help does not mention $option"
done
long=$(awk 'length($0) > 79' <<<"$help")
[[ -z "$long" ]] || fail "--help has lines wider than 79 columns: $long"
# A standard output that cannot be written is not a success.
if [[ -w /dev/full ]]; then
  (cd "$scratch" && "$gudgeon" --help >/dev/full 2>full.err <&4)
  expect_eq "--help into a full device: exit code" 1 "$?"
  grep -q '^gudgeon: ' "$scratch/full.err" || fail "--help into a full device: no reason given"
fi

# --- usage errors: one line naming the problem, the hint, exit 2, nothing else -------------
usage_errors=(
  "--frob|gudgeon: --frob: unknown option"
  "-x|gudgeon: -x: unknown option"
  "stray|gudgeon: 'stray': unexpected argument; gudgeon takes options only"
  "--rod|gudgeon: --rod: needs a value"
  "--rod abc|gudgeon: --rod: 'abc' is not a finite number"
  "--rod=|gudgeon: --rod: '' is not a finite number"
  "--radius 1e400|gudgeon: --radius: '1e400' is not a finite number"
  "-l nan|gudgeon: --rod: 'nan' is not a finite number"
  "--step 3x|gudgeon: --step: '3x' is not a finite number"
  "--step 0|gudgeon: --step: '0' must be positive and reach 180 in at most 10,000,000 steps"
  "--csv=a.csv --rpm=-3|gudgeon: --rpm: '-3' must be positive"
  "--rpm 3000|gudgeon: --rpm: needs --csv, where velocity and acceleration are written"
  "--batch=1|gudgeon: --batch: takes no value"
  "--csv TOLM.OUT|gudgeon: --csv: 'TOLM.OUT' is also the report file"
)
i=0
for entry in "${usage_errors[@]}"; do
  args=${entry%%|*} line=${entry#*|}
  d=$scratch/usage-$((i++))
  # shellcheck disable=SC2086 # split on purpose
  run "$d" --batch $args
  expect_eq "[$args]: exit code" 2 "$(code "$d")"
  expect_eq "[$args]: stderr" "$line"$'\n'"Try 'gudgeon --help'." "$(err "$d")"
  expect_eq "[$args]: stdout" "" "$(out "$d")"
  expect_eq "[$args]: no file" "" "$(listing "$d")"
done

# --- batch: no prompts, the three files, the closing line naming -o FILE -------------------
batch=(--batch --rod 3 --radius 1 --step 0.5 -o run.txt --csv run.csv --png run.png)
run "$scratch/batch" "${batch[@]}"
expect_eq "batch: exit code" 0 "$(code "$scratch/batch")"
expect_eq "batch: stdout" $'\n'"Your data is on: run.txt" "$(out "$scratch/batch")"
expect_eq "batch: stderr" "" "$(err "$scratch/batch")"
expect_eq "batch: files" "./run.csv ./run.png ./run.txt " "$(listing "$scratch/batch")"

# The same values typed at the prompts give the same report, byte for byte, and the
# simulator's first screen of that run is the batch PNG, byte for byte.
mkdir -p "$scratch/typed"
(cd "$scratch/typed" && printf '3\n1\n0.5\n' | "$gudgeon" >/dev/null 2>&1)
cmp -s "$scratch/typed/TOLM.OUT" "$scratch/batch/run.txt" ||
  fail "batch: run.txt differs from the report of the same answers typed"
printf '%s\n' "answer 3" "answer 1" "answer 0.5" "png start.png" "key esc" >"$scratch/sim.script"
"$gudgeon_sim" --dir "$scratch/sim" "$scratch/sim.script" >/dev/null 2>&1 ||
  fail "simulator run failed"
cmp -s "$scratch/sim/start.png" "$scratch/batch/run.png" ||
  fail "batch: run.png is not the first screen of the plot with its menu"

csv=$scratch/batch/run.csv
expect_eq "csv: header" "angle_deg,x,z,dz_dtheta,d2z_dtheta2,rod_angle_deg" "$(head -n 1 "$csv")"
expect_eq "csv: one row per report row" "$(($(wc -l <"$scratch/batch/run.txt") - 11))" \
  "$(($(wc -l <"$csv") - 1))"
expect_eq "csv: first row" "0,4,0,0,1.3333333333333333,0" "$(sed -n 2p "$csv")"
expect_eq "csv: last angle" "180" "$(tail -n 1 "$csv" | cut -d, -f1)"
grep -q $'\r' "$csv" && fail "csv: CR in the line ends"

# In a locale with decimal commas the CSV is the same, byte for byte. The locale is built
# here (none but C is installed on a bare machine) and shown to be in effect first.
if command -v localedef >/dev/null && mkdir -p "$scratch/locales" &&
  localedef -i de_DE -f UTF-8 "$scratch/locales/de_DE.UTF-8" >/dev/null 2>&1 &&
  [[ $(LOCPATH=$scratch/locales LC_ALL=de_DE.UTF-8 bash -c "printf '%.1f' 1,5" 2>/dev/null) == 1,5 ]]
then
  LOCPATH=$scratch/locales LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 run "$scratch/comma" "${batch[@]}"
  expect_eq "comma locale: exit code" 0 "$(code "$scratch/comma")"
  cmp -s "$scratch/comma/run.csv" "$csv" || fail "comma locale: the CSV differs"
  cmp -s "$scratch/comma/run.txt" "$scratch/batch/run.txt" || fail "comma locale: the report differs"
else
  echo "note: no de_DE locale could be built; the CSV was not tried in one"
fi

run "$scratch/rpm" --batch --csv run.csv --rpm 3000
expect_eq "csv with rpm: exit code" 0 "$(code "$scratch/rpm")"
expect_eq "csv with rpm: header" \
  "angle_deg,x,z,dz_dtheta,d2z_dtheta2,rod_angle_deg,velocity,acceleration" \
  "$(head -n 1 "$scratch/rpm/run.csv")"

# --- given values skip their prompts; the others are asked --------------------------------
mkdir -p "$scratch/partial"
(cd "$scratch/partial" && printf '\n' | "$gudgeon" -l 3 -s 7 -o part.txt >stdout 2>stderr
  echo $? >code)
expect_eq "partial: exit code" 0 "$(cat "$scratch/partial/code")"
expect_eq "partial: stdout" "Units of measurement don't matter but must be consistent
Radius measured from crank center to connecting rod driver center
Crank radius [0.6] ? 
Your data is on: part.txt" "$(cat "$scratch/partial/stdout")"
expect_eq "partial: parameters" "Connecting rod length = 3.0000
Crank throw = 0.6000
Angular increment = 7.0000 deg" "$(sed -n 2,4p "$scratch/partial/part.txt" | tr -d '\r')"

# Everything given: no dialogue at all; --headless says so instead of "no display found".
mkdir -p "$scratch/all-given"
(cd "$scratch/all-given" && "$gudgeon" -l 3 -r 1 -s 0.5 --headless </dev/null >stdout 2>stderr
  echo $? >code)
expect_eq "all given: exit code" 0 "$(cat "$scratch/all-given/code")"
expect_eq "all given: stdout" $'\n'"Your data is on: TOLM.OUT" "$(cat "$scratch/all-given/stdout")"
expect_eq "all given: stderr" \
  "gudgeon: headless as asked; the plot is drawn off screen, press Esc to end the run" \
  "$(cat "$scratch/all-given/stderr")"
cmp -s "$scratch/all-given/TOLM.OUT" "$scratch/batch/run.txt" || fail "all given: report differs"

# --- a file that cannot be written fails the run and costs no other file -------------------
run "$scratch/no-csv" --batch --csv missing/run.csv --png run.png
expect_eq "csv failure: exit code" 1 "$(code "$scratch/no-csv")"
expect_eq "csv failure: stderr" "gudgeon: missing/run.csv: cannot create: No such file or directory" \
  "$(err "$scratch/no-csv")"
expect_eq "csv failure: the others written" "./TOLM.OUT ./run.png " "$(listing "$scratch/no-csv")"
expect_eq "csv failure: stdout" $'\n'"Your data is on: TOLM.OUT" "$(out "$scratch/no-csv")"

# A file-size limit of 2 KiB: the default report (1370 bytes) fits, the CSV (4 KiB) does not,
# and the CSV that was there before stays as it was.
mkdir -p "$scratch/full"
printf 'old\n' >"$scratch/full/run.csv"
(cd "$scratch/full" && trap '' XFSZ && ulimit -f 2 &&
  "$gudgeon" --batch --csv run.csv <&4 >stdout 2>stderr; echo $? >code)
expect_eq "full: exit code" 1 "$(cat "$scratch/full/code")"
expect_eq "full: stderr" "gudgeon: run.csv: cannot write: File too large" \
  "$(cat "$scratch/full/stderr")"
expect_eq "full: old csv kept" "old" "$(cat "$scratch/full/run.csv")"
expect_eq "full: files" "./TOLM.OUT ./code ./run.csv ./stderr ./stdout " "$(listing "$scratch/full")"

# --- quiet, and where a batch run's failure goes ---------------------------------------------
# Quiet: nothing on standard output, whether the run is a batch or answers prompts; a
# refused answer is said on standard error, since no prompt is shown to explain it.
run "$scratch/quiet-batch" --batch -q --csv run.csv
expect_eq "quiet batch: exit code" 0 "$(code "$scratch/quiet-batch")"
expect_eq "quiet batch: stdout" "" "$(out "$scratch/quiet-batch")"
expect_eq "quiet batch: stderr" "" "$(err "$scratch/quiet-batch")"
expect_eq "quiet batch: files" "./TOLM.OUT ./run.csv " "$(listing "$scratch/quiet-batch")"
mkdir -p "$scratch/quiet"
(cd "$scratch/quiet" && printf 'abc\n3\n\n\n' | "$gudgeon" --quiet >stdout 2>stderr; echo $? >code)
expect_eq "quiet: exit code" 0 "$(cat "$scratch/quiet/code")"
expect_eq "quiet: stdout" "" "$(cat "$scratch/quiet/stdout")"
expect_eq "quiet: stderr" 'not a number: "abc"' "$(cat "$scratch/quiet/stderr")"
expect_eq "quiet: the answer after the refusal" "Connecting rod length = 3.0000" \
  "$(sed -n 2p "$scratch/quiet/TOLM.OUT" | tr -d '\r')"
# A batch run's failure line goes to standard error with the reason, and rings no bell;
# quiet or not, standard output is left with nothing but what the run promised.
for args in "--batch" "--batch -q" "-q"; do
  d=$scratch/failed-${args// /_}
  mkdir -p "$d/folder"
  # shellcheck disable=SC2086 # split on purpose
  (cd "$d" && "$gudgeon" $args -o folder </dev/null >../failed.out 2>../failed.err
   echo $? >../failed.code)
  expect_eq "[$args] not written: exit code" 1 "$(cat "$scratch/failed.code")"
  expect_eq "[$args] not written: stdout" "" "$(cat "$scratch/failed.out")"
  expect_eq "[$args] not written: stderr" "FAILED TO OPEN OUTPUT FILE: folder
gudgeon: folder: Is a directory" "$(cat "$scratch/failed.err")"
  grep -q $'\a' "$scratch/failed.out" "$scratch/failed.err" && fail "[$args] not written: a bell"
done

finish
