#!/usr/bin/env bash
# The README's simulator example, taken from the README itself and run as it stands, so that
# the example cannot drift from what the simulator accepts: it answers 2.4, Enter and 5, so
# the report is the defaults' one, and its png step leaves a PNG.
#   readme_simulator.sh GUDGEON_SIM README
source "$(dirname "$0")/lib.sh"
sim=$1
readme=$2
fixture="$(dirname "$0")/../fixtures/TOLM-default.OUT"

# The first fenced block after the heading.
awk '/^### The simulator$/ { section = 1; next }
     section && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$scratch/example.sim"
[[ -s "$scratch/example.sim" ]] || fail "no script block under \"### The simulator\" in $readme"
grep -q '^png ' "$scratch/example.sim" || fail "the example no longer takes a screenshot"

mkdir "$scratch/out"
"$sim" --dir "$scratch/out" "$scratch/example.sim" >"$scratch/stdout" 2>"$scratch/stderr"
expect_eq "the example's exit code" 0 "$?"
expect_eq "the example's error stream" "" "$(cat "$scratch/stderr")"
cmp -s "$fixture" "$scratch/out/TOLM.OUT" || fail "the example's report is not the defaults' one"
for png in $(awk '$1 == "png" { print $2 }' "$scratch/example.sim"); do
  [[ "$(head -c 8 "$scratch/out/$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" == \
    89504e470d0a1a0a ]] || fail "the example's $png is not a PNG"
done
finish
