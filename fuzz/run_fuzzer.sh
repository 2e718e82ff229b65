#!/usr/bin/env bash
# run_fuzzer.sh FUZZER FUZZ_DIR NAME RUNS ARTIFACTS
# One bounded fuzzing run for ctest: the committed seeds and regression inputs of NAME, then
# RUNS inputs of the fuzzer's own from a fixed seed, so that a failure repeats. New inputs go
# to a scratch corpus, never into the tree; a crashing input is kept under ARTIFACTS.
set -uo pipefail
fuzzer=$1 fuzz_dir=$2 name=$3 runs=$4 artifacts=$5

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gudgeon-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$artifacts"

corpora=("$scratch" "$fuzz_dir/corpus/$name")
[[ -d "$fuzz_dir/regressions/$name" ]] && corpora+=("$fuzz_dir/regressions/$name")

"$fuzzer" -runs="$runs" -seed=1 -max_len=4096 -timeout=120 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$name-" "${corpora[@]}"
