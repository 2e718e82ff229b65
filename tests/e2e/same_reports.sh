#!/usr/bin/env bash
# same_reports.sh REFERENCE OTHER [COUNT [SEED]]: two builds of the program (commands, such
# as the x86-64 binary and the aarch64 one through its emulator) answer the same parameter
# sets, the reference table and COUNT made-up ones; their reports, CSV files (every other set
# with --rpm) and standard error must be the same bytes. CI runs it after the cross build.
here=$(dirname "$0")
source "$here/lib.sh"
reference=$(realpath "${1:?usage: same_reports.sh REFERENCE OTHER [COUNT [SEED]]}")
other=$(realpath "${2:?usage: same_reports.sh REFERENCE OTHER [COUNT [SEED]]}")
count=${3:-300}
seed=${4:-20261222}
unset DISPLAY WAYLAND_DISPLAY

# Lengths of every magnitude, either sign, a short rod a third of the time; steps from a
# hundredth of a degree to past 180, typed with up to seven digits.
awk -v n="$count" -v seed="$seed" 'BEGIN {
  srand(seed)
  for (i = 0; i < n; i++) {
    e = (rand() < 0.8) ? int(rand() * 9) - 4 : int(rand() * 600) - 300
    rod = (0.1 + rand() * 9.9) * 10 ^ e
    radius = (rand() < 0.33) ? rod * (1 + rand() * 3) : rod * rand() * 0.9
    if (rand() < 0.1) rod = -rod
    if (rand() < 0.1) radius = -radius
    step = (rand() < 0.9) ? 0.01 + rand() * 45 : 180 * rand() + 100
    printf "%.7g %.7g %.7g\n", rod, radius, step
  }
}' >"$scratch/made-up.txt"
grep -v '^#' "$here/../fixtures/reports/cases.txt" | awk 'NF == 4 { print $2, $3, $4 }' >"$scratch/sets.txt"
cat "$scratch/made-up.txt" >>"$scratch/sets.txt"
echo "seed $seed, $(wc -l <"$scratch/sets.txt") parameter sets"

# report <command> <dir> <rod> <radius> <step> [--rpm N]
report() {
  mkdir -p "$2"
  (cd "$2" && printf '%s\n%s\n%s\n' "$3" "$4" "$5" |
    "$1" --csv run.csv "${@:6}" >stdout 2>stderr; echo $? >code)
}

i=0
while read -r rod radius step; do
  i=$((i + 1))
  rpm=()
  ((i % 2 == 0)) && rpm=(--rpm $((i * 37 % 9000 + 1)))
  report "$reference" "$scratch/$i/reference" "$rod" "$radius" "$step" "${rpm[@]}"
  report "$other" "$scratch/$i/other" "$rod" "$radius" "$step" "${rpm[@]}"
  for file in TOLM.OUT run.csv stderr stdout code; do
    cmp -s "$scratch/$i/reference/$file" "$scratch/$i/other/$file" ||
      fail "L=$rod r=$radius step=$step: $file differs"
  done
  rm -rf "${scratch:?}/$i"
done <"$scratch/sets.txt"
finish
