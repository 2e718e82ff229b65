#!/usr/bin/env bash
# The real program, answers piped in, over the table of reference parameter sets: every
# TOLM.OUT must be byte for byte the reference made by the x86-64 build on the x87, whatever
# machine and extended arithmetic this build has, and the report's sweep must end standard
# error with the same DOMAIN lines.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
reports=$here/../fixtures/reports
unset DISPLAY WAYLAND_DISPLAY

cases=0
while read -r name rod radius step; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  cases=$((cases + 1))
  dir=$scratch/$name
  mkdir -p "$dir"
  (cd "$dir" && printf '%s\n%s\n%s\n' "$rod" "$radius" "$step" | "$gudgeon" >stdout 2>stderr
   echo $? >code)
  expect_eq "$name: exit code" 0 "$(cat "$dir/code")"
  if ! cmp -s "$reports/$name.OUT" "$dir/TOLM.OUT"; then
    fail "$name: TOLM.OUT differs from $reports/$name.OUT"
    diff <(tr -d '\r' <"$reports/$name.OUT") <(tr -d '\r' <"$dir/TOLM.OUT" 2>/dev/null) | head -6 >&2
  fi
  # The plot's sweeps write their DOMAIN lines first; the report's sweep writes the last ones.
  expected_err=$(wc -c <"$reports/$name.err")
  if ((expected_err == 0)); then
    grep -q DOMAIN "$dir/stderr" && fail "$name: DOMAIN lines where the reference has none"
  else
    cmp -s "$reports/$name.err" <(tail -c "$expected_err" "$dir/stderr") ||
      fail "$name: the last DOMAIN lines differ from $reports/$name.err"
  fi
done <"$reports/cases.txt"

((cases >= 10)) || fail "only $cases parameter sets read from $reports/cases.txt"
finish
