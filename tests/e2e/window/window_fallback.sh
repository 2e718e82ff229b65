#!/usr/bin/env bash
# A display that is named but cannot be reached: the run goes on headless, says why in one
# line on stderr, and the end of its input ends the graphics phase as Esc does.
# Usage: window_fallback.sh GUDGEON
here=$(dirname "$0")
source "$here/../lib.sh"
gudgeon=$1
fixtures=$here/../../fixtures

mkdir -p "$scratch/run"
(cd "$scratch/run" && printf '\n\n\n' | DISPLAY=:65000 WAYLAND_DISPLAY= "$gudgeon" >stdout 2>stderr
  echo $? >code)
expect_eq "exit code" 0 "$(cat "$scratch/run/code")"
err=$(cat "$scratch/run/stderr")
expect_eq "one line on stderr" 1 "$(printf '%s\n' "$err" | wc -l)"
[[ "$err" == "gudgeon: no display found ("?*"); the plot is drawn off screen"* ]] ||
  fail "stderr does not say why no display was usable: $err"
expect_eq "closing line" "Your data is on: TOLM.OUT" "$(tail -n 1 "$scratch/run/stdout")"
cmp -s "$fixtures/TOLM-default.OUT" "$scratch/run/TOLM.OUT" || fail "TOLM.OUT missing or different"

finish
