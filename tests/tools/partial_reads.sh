#!/usr/bin/env bash
# Reads that end before a file's size, fail part way, or never end: no such
# read is ever a checksum. A FUSE file system of our own (faulty_fs.py) ends
# the reads of one file early and fails another's with EIO; /proc/self/pagemap
# (size 0, endless data) stands for a file that never ends, named by hostile
# lists, and strace counts the bytes read from it.
#
# Usage: partial_reads.sh <sfvmake> <sfvverify>
set -uo pipefail

sfvmake=$(realpath "${1:?usage: $0 <sfvmake> <sfvverify>}")
sfvverify=$(realpath "${2:?usage: $0 <sfvmake> <sfvverify>}")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-partial-XXXXXX")
cleanup() {
  mountpoint -q "$work/mnt" 2>/dev/null && fusermount -u "$work/mnt"
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
# expect WHAT STATUS PATTERN [NOT-PATTERN]: the last run's exit status and output.
expect() {
  local what=$1 status=$2 pattern=$3 absent=${4:-} before=$failures
  [[ $run_status -eq $status ]] || fail "$what: exit status $run_status, not $status"
  grep -qE -- "$pattern" out.txt || fail "$what: no line matches '$pattern': $(cat out.txt)"
  if [[ -n $absent ]] && grep -qE -- "$absent" out.txt; then fail "$what: '$absent' shown"; fi
  [[ $failures -gt $before ]] || echo "ok   $what"
}
run() {
  "$@" > out.txt 2>&1
  run_status=$?
}

changed='^I/O error 5: the file changed while it was read: '

# --- Files whose reads end early or fail, on a FUSE file system.
fuse_ok=1
if [[ $(id -u) -ne 0 || ! -c /dev/fuse ]] || ! command -v fusermount > /dev/null ||
  ! /usr/bin/python3 -c 'import fusepy' 2> /dev/null; then
  echo "skip the FUSE cases: they need root, /dev/fuse, fusermount and python3-fusepy"
  fuse_ok=0
fi
if ((fuse_ok)); then
  mkdir src mnt out
  head -c 4000000 /dev/urandom > src/cut.bin  # reads end at 3 MB
  head -c 300000 /dev/urandom > src/eio.bin   # reads fail from 200 kB
  head -c 100000 /dev/urandom > src/good.bin
  (cd src && for f in cut.bin eio.bin good.bin; do
    printf '%s %s\r\n' "$f" "$(rhash --printf='%C' "$f")"
  done > release.sfv && sha256sum cut.bin eio.bin good.bin > SHA256SUMS)
  /usr/bin/python3 "$here/faulty_fs.py" src mnt cut.bin:short:3000000 eio.bin:eio:200000 \
    > fuse.log 2>&1 &
  for _ in $(seq 50); do mountpoint -q mnt && break; sleep 0.1; done
  if ! mountpoint -q mnt; then
    fail "the FUSE file system did not mount: $(cat fuse.log)"
  else
    for algorithm in "" "-a sha256"; do
      # shellcheck disable=SC2086
      run "$sfvmake" $algorithm out/list mnt/good.bin mnt/cut.bin
      expect "sfvmake $algorithm of a file cut short" 1 "${changed}mnt/cut.bin"
      [[ -z $(ls -A out) ]] || fail "sfvmake $algorithm left $(ls -A out)"
    done
    run "$sfvverify" mnt/release.sfv
    expect "sfvverify of an SFV with a file cut short" 1 "${changed}mnt/cut.bin" "cut.bin.*GOOD"
    run "$sfvverify" mnt/SHA256SUMS
    expect "sfvverify of a digest list with a file cut short" 1 "${changed}mnt/cut.bin" \
      "cut.bin.*GOOD"
    run "$sfvverify" -r mnt
    expect "sfvverify -r goes on past both" 1 "good.bin \.\.\. GOOD" "(cut|eio).bin.*GOOD"
    expect "sfvverify -r names the read error" 1 "^I/O error 5: Input/output error: mnt/eio.bin"
    expect "sfvverify -r names the file cut short" 1 "${changed}mnt/cut.bin"
  fi
fi

# --- Lists that name a file that never ends: each read stops one block past
# its size (0) at most, at once.
if [[ -r /proc/self/pagemap ]] && command -v strace > /dev/null; then
  # LeakSanitizer cannot stop a program that strace holds.
  [[ -z ${ZELVO_SANITIZED:-} ]] || export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  mkdir -p hostile/a/b
  cd hostile/a/b || exit 1
  echo hi > x.txt
  up=$(pwd | sed 's|/[^/]*|../|g')
  printf '/proc/self/pagemap 00000000\r\n' > absolute.sfv
  printf '%sproc/self/pagemap 00000000\r\n' "$up" > relative.sfv
  printf '0000000000000000000000000000000000000000000000000000000000000000  /proc/self/pagemap\n' \
    > list.sha256
  ln -s /proc/self/pagemap link.sfv
  mkdir maker && ln -s /proc/self/pagemap maker/pagemap
  rows=(
    "an SFV naming it|$sfvverify absolute.sfv"
    "an SFV naming it by ../|$sfvverify relative.sfv"
    "a digest list naming it|$sfvverify list.sha256"
    "an SFV that is a link to it|$sfvverify link.sfv"
    "sfvmake beside a link to it|$sfvmake maker/new.sfv maker/*"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r what command <<< "$row"
    # shellcheck disable=SC2086
    strace -f -qq -y -e trace=read,pread64 -o trace.log $command > out.txt 2>&1
    run_status=$?
    bytes=$(grep -E 'pagemap>' trace.log | sed -nE 's/.*= ([0-9]+).*/\1/p' | awk '{s += $1} END {print s + 0}')
    expect "$what" 1 '^I/O error'
    [[ $bytes -le 65536 ]] || fail "$what: $bytes bytes read from it"
    [[ ! -e maker/new.sfv ]] || fail "$what: an SFV was put in place"
  done
  cd "$work" || exit 1
else
  echo "skip the endless-file cases: no /proc/self/pagemap or strace"
fi

echo "$failures failed"
[[ $failures -eq 0 ]]
