#!/usr/bin/env bash
# The real program over bad input and hostile folders, one row of the table per case: what
# stands under the name TOLM.OUT, what arrives on standard input, where standard output
# goes, and what must come of it: exit code, standard output, standard error, the bytes of
# TOLM.OUT and of any other name of it, and never a temporary file left behind. Links,
# devices and FIFOs under the name are output_rules.sh's.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
fixtures=$(realpath "$here/../fixtures")
unset DISPLAY WAYLAND_DISPLAY
chmod 755 "$scratch"  # an unprivileged run must reach its folder

old=$'old report\r\n'
victim=$'not yours\n'

# --- folders: each makes the state of "$dir" (and of "$dir.old", the bytes TOLM.OUT must
# keep when the run may not touch it) -------------------------------------------------------
keep_old() { cp "$dir/TOLM.OUT" "$dir.old"; }
folder_empty() { :; }
folder_old() { printf '%s' "$old" >"$dir/TOLM.OUT" && keep_old; }
folder_hardlink() { printf '%s' "$victim" >"$dir/victim" && ln "$dir/victim" "$dir/TOLM.OUT"; }
folder_directory() { mkdir "$dir/TOLM.OUT" && touch "$dir/TOLM.OUT/inside"; }
folder_readonly_file() {
  folder_old && chmod 444 "$dir/TOLM.OUT" && give_to_user "$dir/TOLM.OUT" && chmod 777 "$dir"
}
# The folder refuses new names to the user who runs the program.
lock() { chmod 555 "$dir"; }
folder_locked_empty() { lock; }
folder_locked_file() { folder_old && chmod 666 "$dir/TOLM.OUT" && lock; }
folder_locked_hardlink() { folder_hardlink && chmod 666 "$dir/victim" && keep_old && lock; }
# A small file system that the report cannot fit: tmpfs when this process may mount one.
folder_full() {
  [[ $EUID == 0 ]] && mount -t tmpfs -o size=64k,mode=755 gudgeon-e2e "$dir" 2>/dev/null || return 77
  cleanup_hooks+=("umount '$dir'")
  folder_old && head -c 60000 /dev/zero >"$dir/filler"
}
folder_concurrent() { folder_old; }

# --- inputs -----------------------------------------------------------------------------------
long_line() { printf 3; head -c 200000000 /dev/zero | tr '\0' x; printf '\n\n\n'; }

# --- the user: root is let through everywhere, so the runs that a folder or a file must
# refuse are made as nobody ----------------------------------------------------------------------
as_user=()
if [[ $EUID == 0 ]]; then
  command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
give_to_user() { [[ $EUID != 0 ]] || chown 65534:65534 "$1"; }

# run_case <input> <stdout>: the program in "$dir", standard error and the exit code kept
# beside it.
run_case() {
  local input=$1 output=$2
  feed() { if [[ $input == @* ]]; then "${input#@}"; else printf -- "$input"; fi; }
  local limit=""
  [[ $output == fsize ]] && limit="ulimit -f 1;"
  (
    cd "$dir" || exit 1
    eval "$limit"
    case $output in
      file | fsize) feed | timeout 60 "${as_user[@]}" "$gudgeon" >"$dir.stdout" 2>"$dir.stderr" ;;
      closed) feed | timeout 60 "$gudgeon" >&- 2>"$dir.stderr" ;;
      full) feed | timeout 60 "$gudgeon" >/dev/full 2>"$dir.stderr" ;;
      # A pipe whose reader has gone before the first byte is written.
      pipe) feed | timeout 60 perl -e 'pipe(R, W) or die; close R; open(STDOUT, ">&", \*W) or die;
                                         close W; exec @ARGV or die' "$gudgeon" 2>"$dir.stderr" ;;
      concurrent)
        printf '3\n1\n0.001\n' | timeout 60 "$gudgeon" >"$dir.other.stdout" 2>/dev/null &
        local other=$!
        feed | timeout 60 "$gudgeon" >"$dir.stdout" 2>"$dir.stderr"
        local code=$?
        wait "$other"
        echo $? >"$dir.other.code"
        exit $code
        ;;
    esac
  )
  echo $? >"$dir.code"
}

intro="Units of measurement don't matter but must be consistent"
# check_stdout <kind>: closing (the whole run), open / write (the failure line and the bell).
check_stdout() {
  [[ $1 == - ]] && return
  local got
  got=$(cat "$dir.stdout"; echo .)
  got=${got%.}
  case $1 in
    closing)
      [[ $got == "$intro"$'\n'*$'\nYour data is on: TOLM.OUT\n' && $got != *FAILED* ]] ||
        fail "$name: stdout does not end with the closing line: ${got: -80}" ;;
    open | write)
      local line="FAILED TO ${1^^} OUTPUT FILE: TOLM.OUT"
      [[ $got == "$intro"$'\n'*"$line"$'\n\a' && $got != *"Your data is on"* ]] ||
        fail "$name: stdout does not end with \"$line\" and the bell: ${got: -80}" ;;
  esac
}

# check_stderr <ERE>: standard error without the note that no display was found, lines
# joined by "~", must match the whole pattern.
check_stderr() {
  local got
  got=$(grep -v 'no display found' "$dir.stderr" | tr -d '\r' | paste -sd '~')
  [[ $got =~ ^($1)$ ]] || fail "$name: stderr \"$got\" is not \"$1\""
}

# check_report <kind>: default (the reference file), old (as it was), none, directory, empty,
# either (one of the two concurrent runs' reports, whole), or params:ROD,RADIUS,STEP,ROWS
# with glob patterns for the printed values.
check_report() {
  local report=$dir/TOLM.OUT
  case $1 in
    none) [[ ! -e $report && ! -L $report ]] || fail "$name: TOLM.OUT exists" ;;
    directory) [[ -d $report && -f $report/inside ]] || fail "$name: the directory is not intact" ;;
    old) cmp -s "$report" "$dir.old" || fail "$name: TOLM.OUT changed" ;;
    default) cmp -s "$report" "$fixtures/TOLM-default.OUT" || fail "$name: TOLM.OUT is not the reference report" ;;
    empty) [[ -f $report && ! -s $report ]] || fail "$name: TOLM.OUT is not empty" ;;
    either)
      cmp -s "$report" "$scratch/ref-one/TOLM.OUT" || cmp -s "$report" "$scratch/ref-other/TOLM.OUT" ||
        fail "$name: TOLM.OUT is neither run's whole report"
      expect_eq "$name: the other run's exit code" 0 "$(cat "$dir.other.code")" ;;
    params:*)
      local want=${1#params:} rod radius step rows
      IFS=, read -r rod radius step rows <<<"$want"
      local got_rod got_radius got_step got_rows
      got_rod=$(sed -n 2p "$report" | tr -d '\r') got_radius=$(sed -n 3p "$report" | tr -d '\r')
      got_step=$(sed -n 4p "$report" | tr -d '\r') got_rows=$(($(wc -l <"$report") - 11))
      # shellcheck disable=SC2053
      [[ $got_rod == "Connecting rod length = "$rod && $got_radius == "Crank throw = "$radius &&
        $got_step == "Angular increment = $step deg" && $got_rows == "$rows" ]] ||
        fail "$name: report \"$got_rod|$got_radius|$got_step|$got_rows rows\" is not $want" ;;
  esac
  if [[ $1 != none && $1 != directory && $1 != old ]]; then
    [[ -f $report && ! -L $report ]] || fail "$name: TOLM.OUT is not a regular file"
    [[ ! -f $report || $(stat -c %h "$report") == 1 ]] || fail "$name: TOLM.OUT has other links"
  fi
}

check_folder() {
  [[ ! -e $dir/victim ]] || expect_eq "$name: the file behind the link" "$victim." "$(cat "$dir/victim"; echo .)"
  local left
  left=$(find "$dir" -maxdepth 1 -name '.TOLM.OUT.*')
  [[ -z $left ]] || fail "$name: temporary file left behind: $left"
}

# References for the concurrent row, made one after the other.
for ref in one:'\n\n0.001\n' other:'3\n1\n0.001\n'; do
  mkdir -p "$scratch/ref-${ref%%:*}"
  (cd "$scratch/ref-${ref%%:*}" && printf "${ref#*:}" | "$gudgeon" >/dev/null 2>&1)
done

no_display='gudgeon: no display found'
none=''
domain='(sqrt: DOMAIN error~?)+'
permission='gudgeon: TOLM\.OUT: Permission denied'
in_place='gudgeon: TOLM\.OUT: the folder is not writable, so the file is written in place \(not atomically\)'

# An answer that is not wholly one finite number (a NUL or a stray byte after it, nan, inf, a
# line longer than a prompt keeps) is refused and asked again: the empty lines after it keep
# the defaults.
# name              | folder          | input             | stdout     | user | code | stdout  | stderr (ERE)                           | TOLM.OUT
table="
defaults            | empty           | \\n\\n\\n         | file       | -    | 0    | closing | $none                                  | default
old-replaced        | old             | \\n\\n\\n         | file       | -    | 0    | closing | $none                                  | default
hard-link           | hardlink        | \\n\\n\\n         | file       | -    | 0    | closing | $none                                  | default
directory           | directory       | \\n\\n\\n         | file       | -    | 1    | open    | gudgeon: TOLM\\.OUT: Is a directory    | directory
read-only-file      | readonly_file   | \\n\\n\\n         | file       | user | 1    | open    | $permission                            | old
locked-folder       | locked_empty    | \\n\\n\\n         | file       | user | 1    | open    | $permission                            | none
locked-in-place     | locked_file     | \\n\\n\\n         | file       | user | 0    | closing | $in_place                              | default
locked-hard-link    | locked_hardlink | \\n\\n\\n         | file       | user | 1    | open    | $permission                            | old
full-file-system    | full            | \\n\\n\\n         | file       | -    | 1    | write   | gudgeon: TOLM\\.OUT: No space left on device | old
file-size-limit     | old             | \\n\\n\\n         | fsize      | -    | 1    | write   | gudgeon: TOLM\\.OUT: File too large    | old
concurrent          | concurrent      | \\n\\n0.001\\n    | concurrent | -    | 0    | closing | $none                                  | either
stdout-closed       | empty           | \\n\\n\\n         | closed     | -    | 1    | -       | gudgeon: standard output: Bad file descriptor | default
stdout-full         | empty           | \\n\\n\\n         | full       | -    | 1    | -       | gudgeon: standard output: No space left on device | default
stdout-broken-pipe  | old             | \\n\\n\\n         | pipe       | -    | 1    | -       | gudgeon: standard output: Broken pipe  | default
line-of-200-MB      | empty           | @long_line        | file       | -    | 0    | closing | $none                                  | default
nul-first           | empty           | \\0003\\n\\n\\n   | file       | -    | 0    | closing | $none                                  | default
nul-after-number    | empty           | 3\\0005\\n\\n\\n  | file       | -    | 0    | closing | $none                                  | default
invalid-utf8-first  | empty           | \\xff\\xfe3\\n\\n\\n | file    | -    | 0    | closing | $none                                  | default
invalid-utf8-after  | empty           | 3\\xc3\\n\\n\\n   | file       | -    | 0    | closing | $none                                  | default
eof-at-first        | empty           |                   | file       | -    | 0    | closing | $none                                  | default
eof-at-second       | empty           | 3\\n              | file       | -    | 0    | closing | $none                                  | params:3.0000,0.6000,5.0000,37
eof-at-third        | empty           | 3\\n1             | file       | -    | 0    | closing | $none                                  | params:3.0000,1.0000,5.0000,37
nan-rod             | empty           | nan\\n\\n\\n      | file       | -    | 0    | closing | $none                                  | default
inf-rod             | empty           | inf\\n\\n\\n      | file       | -    | 0    | closing | $none                                  | default
huge-lengths        | empty           | 1e308\\n-1e308\\n\\n | file    | -    | 0    | closing | $none                                  | params:1000000000000000010979*.0000,-1000000000000000010979*.0000,5.0000,37
negative-radius     | empty           | \\n-1\\n\\n       | file       | -    | 0    | closing | $none                                  | params:2.4000,-1.0000,5.0000,37
zero-lengths        | empty           | 0\\n0\\n\\n       | file       | -    | 0    | closing | $none                                  | params:0.0000,0.0000,5.0000,37
rod-shorter-than-radius | empty       | 0.5\\n1\\n\\n     | file       | -    | 0    | closing | $domain                                | params:0.5000,1.0000,5.0000,37
nan-step-asked-again | empty          | \\n\\nnan\\n      | file       | -    | 0    | closing | $none                                  | default
inf-step            | empty           | \\n\\ninf\\n      | file       | -    | 0    | closing | $none                                  | default
negative-step       | empty           | \\n\\n-5\\n2\\n   | file       | -    | 0    | closing | $none                                  | params:2.4000,0.6000,2.0000,91
zero-step           | empty           | \\n\\n0\\n        | file       | -    | 0    | closing | $none                                  | default
"

rows=0 skipped=0
while IFS='|' read -r name folder input output user code out err report; do
  name=$(xargs <<<"$name")
  [[ -z $name ]] && continue
  folder=$(xargs <<<"$folder") input=$(sed 's/^ *//; s/ *$//' <<<"$input") output=$(xargs <<<"$output")
  user=$(xargs <<<"$user") code=$(xargs <<<"$code") out=$(xargs <<<"$out")
  err=$(sed 's/^ *//; s/ *$//' <<<"$err") report=$(xargs <<<"$report")
  dir=$scratch/$name
  mkdir -p "$dir"
  if [[ $user == user && $EUID == 0 && ${#as_user[@]} == 0 ]]; then
    echo "SKIP $name: cannot run as an unprivileged user (no setpriv)"
    skipped=$((skipped + 1))
    continue
  fi
  if [[ $user != user ]]; then saved_user=("${as_user[@]}"); as_user=(); fi
  folder_"$folder"
  status=$?
  if ((status == 77)); then
    echo "SKIP $name: this machine cannot make that folder (no mount)"
    skipped=$((skipped + 1))
    [[ $user != user ]] && as_user=("${saved_user[@]}")
    continue
  fi
  ((status == 0)) || fail "$name: could not make the folder"
  run_case "$input" "$output"
  [[ $user != user ]] && as_user=("${saved_user[@]}")
  chmod 755 "$dir" 2>/dev/null
  expect_eq "$name: exit code" "$code" "$(cat "$dir.code")"
  check_stdout "$out"
  check_stderr "$err"
  [[ $report == - ]] || check_report "$report"
  check_folder
  rows=$((rows + 1))
done <<<"$table"
echo "$rows rows run, $skipped skipped"
finish
