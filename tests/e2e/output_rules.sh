#!/usr/bin/env bash
# Where each output goes, in batch runs of the real program, one row of the table per case:
# what the name is (a file, a link, a device, a FIFO, a socket, another spelling of another
# output, standard output), the exit code, standard output, standard error, the bytes that
# reached the target, and what the name is afterwards. No temporary file may stay behind.
# Then the temporary files that killed runs leave: removed by the next run unless locked.
here=$(dirname "$0")
source "$here/lib.sh"
gudgeon=$(realpath "$1")
unset DISPLAY WAYLAND_DISPLAY
chmod 755 "$scratch"  # an unprivileged run must reach its folder

old=$'old\r\n'
# The references: the default report and CSV, made in a plain folder.
mkdir -p "$scratch/ref"
(cd "$scratch/ref" && "$gudgeon" --batch --csv r.csv >/dev/null 2>&1) || fail "the reference run failed"
report_bytes=$scratch/ref/TOLM.OUT
csv_bytes=$scratch/ref/r.csv

is_root() { [[ $EUID == 0 ]]; }
may_run() {  # <who>
  case $1 in
    any) true ;;
    root) is_root ;;
    user) is_root && ((${#as_user[@]} > 0)) ;;
    unpriv) ! is_root || ((${#as_user[@]} > 0)) ;;
  esac
}
# Folders made read-only must be writable again to be removed.
cleanup_hooks+=("chmod -R u+w '$scratch'")
as_user=()
is_root && command -v setpriv >/dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)

# A name of 250 bytes: its temporary file needs a shorter name; one a killed run left in
# that shorter form is removed.
long=$(printf 'n%.0s' {1..250})
stale_long=.$(printf 'n%.0s' {1..247}).Zz9Yy8

# --- what each row's folder holds (run in it) -------------------------------------------------
make_empty() { :; }
make_null() { mknod null c 1 3; }
make_full() { mknod full c 1 7; }
make_fifo() { mkfifo f; }
make_socket() {
  perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => "sock", Listen => 1) or die' || return 77
}
make_link_elsewhere() { mkdir results && printf '%s' "$old" >results/run7.txt && ln -s results/run7.txt TOLM.OUT; }
make_link_chain() { mkdir results && ln -s hop TOLM.OUT && ln -s results/new.txt hop; }
make_dangling() { mkdir results && ln -s results/new.txt TOLM.OUT; }
make_loop() { ln -s loop1 loop2 && ln -s loop2 loop1; }
make_protected() {
  mkdir shared && chmod 1777 shared && printf '%s' "$old" >shared/victim &&
    ln -s victim shared/TOLM.OUT && chown -h 65534:65534 shared/TOLM.OUT
}
make_sticky_other() {
  mkdir shared && chmod 1777 shared && printf '%s' "$old" >shared/TOLM.OUT && chmod 666 shared/TOLM.OUT
}
make_locked_link() {
  mkdir results && printf '%s' "$old" >results/run7.txt && chmod 666 results/run7.txt &&
    ln -s results/run7.txt TOLM.OUT && chmod 555 results
}
make_file_link() { ln -s r.txt alias; }
make_folder_link() { mkdir data && ln -s data alias; }
make_dotdot() { mkdir -p other/deep && ln -s other/deep sub; }
make_hardlink() { printf '%s' "$old" >victim && ln victim TOLM.OUT; }
make_long() { printf '%s' "$old" >"$long" && printf 'partial' >"$stale_long"; }
make_others_file() { printf '%s' "$old" >TOLM.OUT && chown 65534:65534 TOLM.OUT && chmod 640 TOLM.OUT; }
# Every inode of a small file system in use but the existing report's.
make_no_inodes() {
  mount -t tmpfs -o size=1m,nr_inodes=8,mode=755 gudgeon-e2e "$dir" 2>/dev/null || return 77
  cleanup_hooks+=("umount '$dir'")
  cd "$dir" || return 1
  printf '%s' "$old" >TOLM.OUT
  local i=0
  while touch "filler$i" 2>/dev/null; do i=$((i + 1)); done
}

# --- checks ------------------------------------------------------------------------------------
same_bytes() {  # <what: report, csv, old, none> <file>
  case $1 in
    report) cmp -s "$report_bytes" "$2" ;;
    csv) cmp -s "$csv_bytes" "$2" ;;
    old) [[ -f $2 ]] && [[ $(cat "$2"; echo .) == "$old." ]] ;;
    none) [[ ! -e $2 && ! -L $2 ]] ;;
  esac
}

check_stdout() {
  local got
  got=$(cat "$dir.stdout"; echo .)
  got=${got%.}
  case $1 in
    empty) [[ -z $got ]] ;;
    report | csv) same_bytes "$1" "$dir.stdout" ;;
    closing:*) [[ $got == $'\nYour data is on: '"${1#closing:}"$'\n' ]] ;;
    open:* | write:*)
      local verb=${1%%:*}
      [[ $got == "FAILED TO ${verb^^} OUTPUT FILE: ${1#*:}"$'\n\a' ]] ;;
  esac || fail "$name: stdout is not $1: $(head -c 200 "$dir.stdout" | cat -v)"
}

check_stderr() {  # <ERE>: lines joined by "~" must match it whole
  local got
  got=$(tr -d '\r' <"$dir.stderr" | paste -sd '~')
  [[ $got =~ ^($1)$ ]] || fail "$name: stderr \"$got\" is not \"$1\""
}

# "PATH=WHAT,..." with WHAT one of same_bytes's.
check_targets() {
  local item
  IFS=, read -ra items <<<"$1"
  for item in "${items[@]}"; do
    [[ $item == - ]] && continue
    local path=${item%%=*}
    eval "path=$path"
    same_bytes "${item#*=}" "$dir/$path" || fail "$name: ${path:0:40} does not hold the ${item#*=} bytes"
  done
}

# "PATH:KIND,...": link>TARGET, fifo, chr, sock, regular (one link), owner=U:G:MODE.
check_names() {
  local item
  IFS=, read -ra items <<<"$1"
  for item in "${items[@]}"; do
    [[ $item == - ]] && continue
    local path=${item%%:*} want=${item#*:}
    eval "path=$dir/$path"
    case $want in
      link\>*) [[ -L $path && $(readlink "$path") == "${want#link>}" ]] ;;
      fifo) [[ -p $path ]] ;;
      chr) [[ -c $path ]] ;;
      sock) [[ -S $path ]] ;;
      regular) [[ -f $path && ! -L $path && $(stat -c %h "$path") == 1 ]] ;;
      owner=*) [[ $(stat -c %u:%g:%a "$path") == "${want#owner=}" ]] ;;
    esac || fail "$name: ${item:0:40} is not so afterwards: $(stat -c "%F %u:%g %a %N" "$path" 2>&1 | cut -c1-120)"
  done
}

check_no_temporary() {
  local left
  left=$(find "$dir" -name '.*.??????' -type f | head -3)
  [[ -z $left ]] || fail "$name: temporary file left behind: ${left:0:120}"
}

removed='gudgeon: removed an unfinished temporary file left by an interrupted run: '
cl='~Your data is on: '
usage="~Try 'gudgeon --help'\\."

# who: any, root (skipped otherwise), user (root, run as nobody), unpriv (nobody when root,
# else the user). Arguments are evaluated.
# name          | who  | folder       | arguments                        | code | stdout             | stderr (ERE)                                              | bytes reached                       | name afterwards
table="
dash            | any  | empty        | -o -                             | 0 | report             | ${cl}-                                                    | TOLM.OUT=none                       | -
dev-stdout      | any  | empty        | --csv /dev/stdout                | 0 | csv                | ${cl}TOLM\\.OUT                                           | TOLM.OUT=report                     | -
dev-fd-1        | any  | empty        | -o /dev/fd/1                     | 0 | report             | ${cl}/dev/fd/1                                            | -                                   | -
two-stdouts     | any  | empty        | -o - --csv /dev/stdout           | 2 | empty              | gudgeon: --csv: '/dev/stdout' is standard output, and so is the report file; only one output can be$usage | TOLM.OUT=none | -
char-null       | root | null         | -o null                          | 0 | closing:null       |                                                           | -                                   | null:chr
char-full       | root | full         | --csv full                       | 1 | closing:TOLM.OUT   | gudgeon: full: cannot write: No space left on device      | TOLM.OUT=report                     | full:chr
report-full     | root | full         | -o full                          | 1 | empty              | FAILED TO WRITE OUTPUT FILE: full~gudgeon: full: No space left on device                    | -                                   | full:chr
fifo-reader     | any  | fifo         | --csv f                          | 0 | closing:TOLM.OUT   |                                                           | fifo.got=csv                        | f:fifo
socket          | any  | socket       | --csv sock                       | 1 | closing:TOLM.OUT   | gudgeon: sock: cannot create: is a socket; only files, devices and FIFOs are written | TOLM.OUT=report | sock:sock
link-elsewhere  | any  | link_elsewhere |                                | 0 | closing:TOLM.OUT   |                                                           | results/run7.txt=report             | TOLM.OUT:link>results/run7.txt,results/run7.txt:regular
link-chain      | any  | link_chain   |                                  | 0 | closing:TOLM.OUT   |                                                           | results/new.txt=report              | TOLM.OUT:link>hop,hop:link>results/new.txt
dangling-link   | any  | dangling     |                                  | 0 | closing:TOLM.OUT   |                                                           | results/new.txt=report              | TOLM.OUT:link>results/new.txt
link-loop       | any  | loop         | -o loop1                         | 1 | empty              | FAILED TO OPEN OUTPUT FILE: loop1~gudgeon: loop1: Too many levels of symbolic links         | -                                   | loop1:link>loop2
protected-link  | root | protected    | -o shared/TOLM.OUT               | 1 | empty                | FAILED TO OPEN OUTPUT FILE: shared/TOLM\\.OUT~gudgeon: shared/TOLM\\.OUT: not following a symlink in a shared sticky folder: the link belongs neither to you nor to the folder's owner | shared/victim=old | shared/TOLM.OUT:link>victim
sticky-other    | user | sticky_other | -o shared/TOLM.OUT               | 1 | empty                | FAILED TO OPEN OUTPUT FILE: shared/TOLM\\.OUT~gudgeon: shared/TOLM\\.OUT: the folder's sticky bit lets only the file's owner replace it | shared/TOLM.OUT=old | -
locked-link     | unpriv | locked_link  |                                  | 0 | closing:TOLM.OUT   | gudgeon: TOLM\\.OUT: the folder is not writable, so the file is written in place \\(not atomically\\) | results/run7.txt=report | TOLM.OUT:link>results/run7.txt
absolute-same   | any  | empty        | -o r.txt --png \$PWD/r.txt       | 2 | empty              | gudgeon: --png: '.*/r\\.txt' is also the report file$usage | r.txt=none                         | -
link-same       | any  | file_link    | -o r.txt --csv alias             | 2 | empty              | gudgeon: --csv: 'alias' is also the report file$usage     | r.txt=none                          | alias:link>r.txt
folder-link-same | any | folder_link  | -o data/r.txt --csv alias/r.txt  | 2 | empty              | gudgeon: --csv: 'alias/r\\.txt' is also the report file$usage | data/r.txt=none                 | -
dotdot-other    | any  | dotdot       | -o r.txt --csv ./sub/../r.txt    | 0 | closing:r.txt      |                                                           | r.txt=report,other/r.txt=csv        | sub:link>other/deep
hard-link       | any  | hardlink     |                                  | 0 | closing:TOLM.OUT   |                                                           | TOLM.OUT=report,victim=old          | TOLM.OUT:regular
name-250-bytes  | any  | long         | -o \$long                        | 0 | closing:\$long     | $removed\\.n+\\.Zz9Yy8                                    | \$long=report,\$stale_long=none     | \$long:regular
others-file     | root | others_file  |                                  | 0 | closing:TOLM.OUT   |                                                           | TOLM.OUT=report                     | TOLM.OUT:owner=65534:65534:640
no-inodes       | root | no_inodes    |                                  | 0 | closing:TOLM.OUT   | gudgeon: TOLM\\.OUT: no new file can be made in the folder \\(No space left on device\\), so the file is written in place \\(not atomically\\) | TOLM.OUT=report | TOLM.OUT:regular
"

rows=0 skipped=0
while IFS='|' read -r name who folder arguments code out err bytes after; do
  name=$(xargs <<<"$name")
  [[ -z $name ]] && continue
  who=$(xargs <<<"$who") folder=$(xargs <<<"$folder") code=$(xargs <<<"$code")
  out=$(xargs <<<"$out") err=$(sed 's/^ *//; s/ *$//' <<<"$err")
  bytes=$(xargs <<<"$bytes") after=$(xargs <<<"$after")
  if ! may_run "$who"; then
    echo "SKIP $name: needs root (and setpriv to run as nobody)"
    skipped=$((skipped + 1))
    continue
  fi
  dir=$scratch/$name
  mkdir -p "$dir"
  reader=""
  # In this shell, so that a mount's clean-up is remembered.
  pushd "$dir" >/dev/null || exit 1
  make_"$folder"
  status=$?
  popd >/dev/null || exit 1
  if ((status == 77)); then
    echo "SKIP $name: this machine cannot make that folder"
    skipped=$((skipped + 1))
    continue
  fi
  ((status == 0)) || fail "$name: could not make the folder"
  # The FIFO's reader must be a child of this shell, to be waited for.
  [[ $folder == fifo ]] && { cat "$dir/f" >"$dir/fifo.got" & reader=$!; }
  runner=()
  [[ $who == user || $who == unpriv ]] && runner=("${as_user[@]}")
  (
    cd "$dir" || exit 1
    eval "args=($arguments)"
    # shellcheck disable=SC2154 # args is set by the eval
    exec timeout 60 "${runner[@]}" "$gudgeon" --batch "${args[@]}" </dev/null >"$dir.stdout" 2>"$dir.stderr"
  )
  echo $? >"$dir.code"
  [[ -n $reader ]] && wait "$reader"
  expect_eq "$name: exit code" "$code" "$(cat "$dir.code")"
  eval "out=$out"
  check_stdout "$out"
  check_stderr "$err"
  check_targets "$bytes"
  check_names "$after"
  check_no_temporary
  rows=$((rows + 1))
done <<<"$table"
echo "$rows rows run, $skipped skipped"

# --- a pipe that stops reading: stdout carries the CSV lines alone ----------------------------
dir=$scratch/head
mkdir -p "$dir"
got=$(cd "$dir" && "$gudgeon" --batch --csv - 2>"$dir.stderr" | head -3)
expect_eq "csv into head: the first three CSV lines" "$(head -3 "$csv_bytes")" "$got"

# --- the dialogue with an output on standard output: all of it on standard error ---------------
dir=$scratch/dialogue
mkdir -p "$dir"
(cd "$dir" && printf '\n\n\n' | "$gudgeon" --csv - >"$dir.stdout" 2>"$dir.stderr")
expect_eq "dialogue: exit code" 0 "$?"
same_bytes csv "$dir.stdout" || fail "dialogue: stdout is not the CSV alone"
intro="Units of measurement don't matter but must be consistent"
[[ $(head -n 1 "$dir.stderr") == "$intro" ]] || fail "dialogue: stderr does not begin with the dialogue"
[[ $(tail -n 1 "$dir.stderr") == "Your data is on: TOLM.OUT" ]] || fail "dialogue: no closing line on stderr"
same_bytes report "$dir/TOLM.OUT" || fail "dialogue: TOLM.OUT is not the report"

# --- temporary files of killed runs --------------------------------------------------------------
pids=()
stop_started() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  return 0
}
cleanup_hooks+=(stop_started)
temporaries() { find "$dir" -maxdepth 1 -name '.TOLM.OUT.??????' -type f; }
has_temporary() { [[ -n $(temporaries) ]]; }

dir=$scratch/killed
mkdir -p "$dir"
# A long report (about 52 MB), killed once its temporary file exists; a run that finishes
# first (a fast machine) is tried again.
for _ in 1 2 3; do
  (cd "$dir" && exec "$gudgeon" --batch --step 0.0001 >/dev/null 2>&1) &
  pid=$!
  pids+=("$pid")
  wait_for 60 has_temporary && kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  [[ $? == 137 ]] && break
  rm -f "$dir/TOLM.OUT"
done
left=$(temporaries)
if [[ -z $left ]]; then
  fail "killed run: no temporary file left to clean up"
else
  (cd "$dir" && "$gudgeon" --batch >"$dir.stdout" 2>"$dir.stderr")
  expect_eq "after a killed run: exit code" 0 "$?"
  expect_eq "after a killed run: stderr" "$removed$(basename "$left")" "$(cat "$dir.stderr")"
  [[ -z $(temporaries) ]] || fail "after a killed run: the temporary file is still there"
  same_bytes report "$dir/TOLM.OUT" || fail "after a killed run: TOLM.OUT is not the report"
fi

# One a live process holds locked is left alone.
if command -v flock >/dev/null; then
  dir=$scratch/locked
  mkdir -p "$dir"
  printf 'partial' >"$dir/.TOLM.OUT.Ab3dE5"
  exec 8<"$dir/.TOLM.OUT.Ab3dE5"
  flock -x 8
  (cd "$dir" && "$gudgeon" --batch >"$dir.stdout" 2>"$dir.stderr" 8<&-)
  expect_eq "beside a locked temporary file: exit code" 0 "$?"
  expect_eq "beside a locked temporary file: stderr" "" "$(cat "$dir.stderr")"
  expect_eq "the locked temporary file" "partial" "$(cat "$dir/.TOLM.OUT.Ab3dE5")"
  exec 8<&-
else
  echo "SKIP the locked temporary file: flock (util-linux) is not installed"
fi

finish
