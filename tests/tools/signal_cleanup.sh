#!/usr/bin/env bash
# Ends sfvmake with SIGINT, SIGTERM and SIGHUP while it reads a large file:
# each time it must die of that signal, leave the older SFV file as it was
# and leave no temporary file behind.
#
# Usage: signal_cleanup.sh <sfvmake>
set -uo pipefail
set -m  # jobs in their own process group, so SIGINT is not ignored in them

sfvmake=${1:?usage: $0 <sfvmake>}
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-signals-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A sparse file far too large to be read before the signal arrives.
truncate -s 1T big.dat || { echo "skipped: no sparse files here"; exit 77; }
printf 'small' > a.dat
printf '; older SFV file\r\n' > x.sfv
cp x.sfv older.sfv

failures=0
for signal in INT TERM HUP; do
  "$sfvmake" x.sfv '*.dat' > out.txt &
  pid=$!
  # Wait until the big file is being read (its line is flushed before the read).
  for _ in $(seq 1 300); do
    grep -q 'Processing file big.dat' out.txt && break
    sleep 0.1
  done
  kill -s "$signal" "$pid"
  waited=0
  while kill -0 "$pid" 2> /dev/null && ((waited < 100)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2> /dev/null; then
    kill -s KILL "$pid"
    echo "FAIL SIG$signal: sfvmake did not end"
    failures=$((failures + 1))
    continue
  fi
  wait "$pid"
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  problems=()
  [[ $status -eq $expected ]] || problems+=("exit status $status, not $expected")
  cmp -s x.sfv older.sfv || problems+=("the older SFV file changed")
  leftovers=$(find . -maxdepth 1 -name '.zelvo-*.part' | wc -l)
  [[ $leftovers -eq 0 ]] || problems+=("$leftovers temporary file(s) left")
  if [[ ${#problems[@]} -eq 0 ]]; then
    echo "ok   SIG$signal"
  else
    echo "FAIL SIG$signal: ${problems[*]}"
    failures=$((failures + 1))
  fi
  find . -maxdepth 1 -name '.zelvo-*.part' -delete
done
[[ $failures -eq 0 ]]
