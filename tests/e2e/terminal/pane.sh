#!/usr/bin/env bash
# What runs in the tmux pane: the text found on the screen before the program, the program
# itself on the pane's terminal, then the evidence the test reads (exit code, terminal modes,
# a line typed afterwards), left in files so nothing more is written to the screen.
# pane.sh <control dir> <program> [input file]
dir=$1
program=$2
input=${3:-}
unset DISPLAY WAYLAND_DISPLAY
# Ctrl-C reaches this script too; it must outlive the program to report on it.
trap : INT
cd "$dir/run" || exit 1
cat "$dir/before"
read -r _ <"$dir/go"
# The program's standard error is the terminal (fd 3); this shell's own report of a run
# that a crash signal ended ("Segmentation fault") is not part of the screen under test.
exec 3>&2
start='echo $$ >"$1.tmp" && mv "$1.tmp" "$1" && exec "$2" 2>&3 3>&-'
if [[ -n "$input" ]]; then
  { sh -c "$start" sh "$dir/pid" "$program" <"$input"; } 2>/dev/null
else
  { sh -c "$start" sh "$dir/pid" "$program"; } 2>/dev/null
fi
code=$?
exec 3>&-
stty -a >"$dir/stty"
echo "$code" >"$dir/code.tmp" && mv "$dir/code.tmp" "$dir/code"
IFS= read -r typed
printf '%s' "$typed" >"$dir/typed.tmp" && mv "$dir/typed.tmp" "$dir/typed"
# Only kept for the test to look at; a stray Ctrl-C must not close the pane.
trap '' INT
exec sleep 600
