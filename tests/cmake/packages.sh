#!/usr/bin/env bash
# The Debian packages as a user gets them: lintian finds nothing, the program's package
# pulls in no SDL or X11 and recommends the window's, the window's wants exactly its
# program, no maintainer script runs ldconfig, the installed README links no missing image,
# and the unpacked program names the module folder that the window package fills, then
# finds the module there once it is unpacked beside it.
#   tests/cmake/packages.sh DIR   (DIR holds the .deb files that `make package` made)
source "$(dirname "$0")/../e2e/lib.sh"
require_tools lintian dpkg-deb

dir=${1:?usage: packages.sh DIR}
shopt -s nullglob
programs=("$dir"/gudgeon_*.deb)
windows=("$dir"/gudgeon-window_*.deb)
if ((${#programs[@]} != 1 || ${#windows[@]} != 1)); then
  echo "FAIL: want one gudgeon_*.deb and one gudgeon-window_*.deb in $dir" \
    "(found: ${programs[*]:-none}; ${windows[*]:-none}); make package makes them" >&2
  exit 1
fi
program=${programs[0]}
window=${windows[0]}

for deb in "$program" "$window"; do
  # Info tags are advice; errors and warnings fail.
  complaints=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ')
  [[ -z "$complaints" ]] || fail "lintian on $(basename "$deb"):"$'\n'"$complaints"

  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  [[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\.[a-z]+\>$ ]] ||
    fail "$(basename "$deb"): Maintainer \"$maintainer\" is not \"Name <address>\""
  [[ ! "$maintainer" =~ example\.(org|com|net)|localhost|\.invalid ]] ||
    fail "$(basename "$deb"): Maintainer \"$maintainer\" is a placeholder"

  control="$scratch/control-$(basename "$deb")"
  dpkg-deb -e "$deb" "$control"
  hits=$(grep -l ldconfig "$control"/* 2>/dev/null)
  [[ -z "$hits" ]] || fail "$(basename "$deb"): a maintainer script runs ldconfig: $hits"
done

version=$(dpkg-deb -f "$program" Version)
depends=$(dpkg-deb -f "$program" Depends)
[[ -n "$depends" ]] || fail "gudgeon: no Depends (dpkg-shlibdeps found no libraries?)"
if grep -qiE '(^|[ ,])lib(sdl|x11|xext|xcb|wayland)' <<<"$depends"; then
  fail "gudgeon depends on the window's libraries: $depends"
fi
grep -qE '(^|, )gudgeon-window($|,| )' <<<"$(dpkg-deb -f "$program" Recommends)" ||
  fail "gudgeon does not recommend gudgeon-window"
window_depends=$(dpkg-deb -f "$window" Depends)
grep -qF "gudgeon (= $version)" <<<"$window_depends" ||
  fail "gudgeon-window does not depend on gudgeon (= $version): $window_depends"
grep -qi 'libsdl2' <<<"$window_depends" ||
  fail "gudgeon-window does not depend on SDL2: $window_depends"
expect_eq "gudgeon-window's version" "$version" "$(dpkg-deb -f "$window" Version)"

# Where the window package puts the module, as the program will look for it.
module=$(dpkg-deb -c "$window" | grep -oE '\./[^ ]*/gudgeon-window\.so$')
[[ -n "$module" ]] || fail "gudgeon-window holds no gudgeon-window.so"
module=${module#.}
if dpkg-deb -c "$program" | grep -q 'gudgeon-window\.so'; then
  fail "gudgeon holds the window module too"
fi

root="$scratch/root"
dpkg-deb -x "$program" "$root"
readme="$root/usr/share/doc/gudgeon/README.md"
if [[ ! -f "$readme" ]]; then
  fail "gudgeon installs no README"
elif grep -nE '!\[' "$readme" >&2; then
  fail "the installed README still links images"
fi

# Run the unpacked program as a user would, a display named that nobody serves: without
# the window package its headless fallback names the folder where that package installs
# the module. A module installed on this machine would be found there, so that half is
# skipped then.
run_dir="$scratch/run"
mkdir -p "$run_dir"
run_unpacked() {
  (cd "$run_dir" && printf '\n\n\n' |
    env -u WAYLAND_DISPLAY DISPLAY=:gudgeon-no-such-display "$root/usr/bin/gudgeon" \
      >out 2>err)
}
if [[ -e "$module" ]]; then
  echo "note: $module is installed here, so the message without the module is not checked" >&2
else
  run_unpacked
  expect_eq "exit code without the window package" 0 "$?"
  grep -qF "not found beside the program or in ${module%/*})" "$run_dir/err" ||
    fail "the fallback without the module does not name ${module%/*}: $(cat "$run_dir/err")"
fi

# With the window package unpacked too the module is found relative to the program and
# loaded; only the display itself is missing.
dpkg-deb -x "$window" "$root"
rm -f "$run_dir/TOLM.OUT"
run_unpacked
expect_eq "exit code with the window package" 0 "$?"
grep -q '^gudgeon: cannot open display :gudgeon-no-such-display: ' "$run_dir/err" ||
  fail "no fallback line for the missing display: $(cat "$run_dir/err")"
if grep -qF 'window module cannot be loaded' "$run_dir/err"; then
  fail "the unpacked window module was not loaded: $(cat "$run_dir/err")"
fi
[[ -s "$run_dir/TOLM.OUT" ]] || fail "the unpacked program wrote no report"

finish
