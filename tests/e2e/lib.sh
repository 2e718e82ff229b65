# Shared helpers of the end-to-end tests: a scratch directory removed on exit, checks that
# name what failed, and waits for conditions with generous timeouts instead of sleeps.
set -uo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/gudgeon-e2e-XXXXXX")
cleanup_hooks=()
on_exit() {
  local hook
  for hook in "${cleanup_hooks[@]}"; do eval "$hook" || true; done
  rm -rf "$scratch"
}
trap on_exit EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expect_eq() {  # name expected actual
  if [[ "$2" != "$3" ]]; then
    fail "$1"
    diff <(printf '%s' "$2") <(printf '%s' "$3") | head -20 >&2
  fi
}

# wait_for <timeout seconds> <command...>: polls the condition every 50 ms.
wait_for() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.05
  done
}

# require_tools <command...>: a test that cannot run here is skipped (exit code 77), not failed.
require_tools() {
  local tool missing=()
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if ((${#missing[@]} > 0)); then
    echo "SKIP: not installed: ${missing[*]} (scripts/install-deps installs them)" >&2
    exit 77
  fi
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
