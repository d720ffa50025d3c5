#!/usr/bin/env bash
# Every result line reaches a pipe or file as soon as it is printed, not at
# exit: while the programs read a file far too large to finish, the lines of
# the files before it must already be there, in every mode, and stay there
# when an interrupt ends the run.
#
# Usage: output_flush.sh <sfvverify> <sfvmake>
set -uo pipefail
set -m  # jobs in their own process group, so SIGINT is not ignored in them

sfvverify=${1:?usage: $0 <sfvverify> <sfvmake>}
sfvmake=${2:?usage: $0 <sfvverify> <sfvmake>}
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-flush-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

truncate -s 1T big.dat || { echo "skipped: no sparse files here"; exit 77; }
mkdir tree
printf 'x' > tree/x.dat  # 8CDC1683
printf 'x.dat 00000000\r\ngone.dat 8CDC1683\r\nx.dat 8CDC1683\r\n../big.dat 00000000\r\n' \
  > tree/a.sfv
cp tree/a.sfv a.sfv
ln -s tree/x.dat x.dat

failures=0
# Runs a command in the background until `expected` (a fixed string) is in
# its output, interrupts it, and checks the output still holds it.
expect_early() {  # <what> <expected> <command...>
  local what=$1 expected=$2
  shift 2
  "$@" > out.txt &
  local pid=$! seen=no
  for _ in $(seq 1 200); do
    if grep -qF -- "$expected" out.txt; then
      seen=yes
      break
    fi
    sleep 0.05
  done
  kill -s INT "$pid" 2> /dev/null
  wait "$pid"
  if [[ $seen == yes ]] && grep -qF -- "$expected" out.txt; then
    echo "ok   $what"
  else
    echo "FAIL $what: output held back:"
    sed 's/^/     /' out.txt
    failures=$((failures + 1))
  fi
}

expect_early "sfvverify" $'Checking file x.dat ... GOOD!' "$sfvverify" a.sfv
expect_early "sfvverify -q" $'MISSING: gone.dat' "$sfvverify" -q a.sfv
expect_early "sfvverify -q -j 4" $'MISSING: gone.dat' "$sfvverify" -q -j 4 a.sfv
expect_early "sfvverify -rq" $'MISSING: tree/gone.dat' "$sfvverify" -rq .
expect_early "sfvverify -r -j 2" $'Checking file x.dat ... GOOD!' "$sfvverify" -r -j 2 tree
expect_early "sfvmake" $'Processing file a.sfv ... OK.' "$sfvmake" new.sfv 'a.sfv' 'big.dat'
[[ $failures -eq 0 ]]
