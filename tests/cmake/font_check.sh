#!/usr/bin/env bash
# The configure-time check of the console font over good and bad files: each row is a file
# and what the check must say about it (nothing for a usable font).
# Usage: font_check.sh CMAKE
source "$(dirname "$0")/../e2e/lib.sh"
cmake=$1
check_script=$(cd "$(dirname "$0")/../.." && pwd)/cmake/font_check.cmake

zeros() { head -c "$1" /dev/zero; }
u32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x00\\x00"; }
psf2() {  # psf2 <glyphs> <bytes per glyph> <height> <width> <glyph bytes present>
  printf '\x72\xb5\x4a\x86'; u32 0; u32 32; u32 0; u32 "$1"; u32 "$2"; u32 "$3"; u32 "$4"
  zeros "$5"
}

make_font() {  # make_font <name> <command...>: the command's bytes, gzip-compressed
  local name=$1
  shift
  "$@" | gzip -c >"$scratch/$name.psf.gz"
}
make_font psf1-8x16 eval 'printf "\x36\x04\x00\x10"; zeros 4096'
make_font psf1-512 eval 'printf "\x36\x04\x01\x10"; zeros 8192'
make_font psf1-512-short eval 'printf "\x36\x04\x01\x10"; zeros 4096'
make_font psf1-8x14 eval 'printf "\x36\x04\x00\x0e"; zeros 3584'
make_font psf1-cut eval 'printf "\x36\x04\x00\x10"; zeros 100'
make_font psf2-8x16 psf2 256 16 16 8 4096
make_font psf2-9x16 psf2 256 32 16 9 8192
make_font psf2-cut psf2 256 16 16 8 4000
make_font psf2-header-cut eval 'printf "\x72\xb5\x4a\x86"; u32 0; u32 32'
make_font not-psf printf 'just some text\n'
make_font empty true
printf 'not compressed' >"$scratch/plain.psf.gz"
mkdir "$scratch/folder.psf.gz"

rows=(
  "psf1-8x16|"
  "psf1-512|"
  "psf2-8x16|"
  "psf1-512-short|is cut short: 4100 bytes, its header promises 8196"
  "psf1-8x14|has 8x14 glyphs"
  "psf1-cut|is cut short: 104 bytes, its header promises 4100"
  "psf2-9x16|has 9x16 glyphs"
  "psf2-cut|is cut short: 4032 bytes, its header promises 4128"
  "psf2-header-cut|PSF 2 header is cut short"
  "not-psf|is not a PSF font"
  "empty|is not a PSF font"
  "plain|is not gzip-compressed"
  "folder|Console font not found"
  "missing|Console font not found"
)
for row in "${rows[@]}"; do
  name=${row%%|*} expected=${row#*|}
  output=$("$cmake" -DFONT="$scratch/$name.psf.gz" -DGZIP="$(command -v gzip)" \
    -DPSF="$scratch/check.psf" -P "$check_script" 2>&1)
  code=$?
  # CMake wraps its messages; the check reads them as one line.
  output=$(tr -s ' \n' ' ' <<<"$output" | sed 's/^ *//; s/ *$//')
  if [[ -z "$expected" ]]; then
    expect_eq "$name: accepted" "0" "$code"
    [[ -z "$output" ]] || fail "$name: a usable font drew a message: $output"
  else
    [[ "$code" != 0 ]] || fail "$name: accepted"
    [[ "$output" == *"$expected"* ]] || fail "$name: message lacks \"$expected\": $output"
    [[ "$output" == *"-DGUDGEON_CONSOLE_FONT="* ]] || fail "$name: message gives no advice"
  fi
  [[ -e "$scratch/check.psf" ]] && fail "$name: the scratch file was left behind"
done
finish
