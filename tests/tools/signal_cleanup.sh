#!/usr/bin/env bash
# Ends sfvmake with each fatal signal it can catch while it reads a large
# file: each time it must die of that signal, leave the older SFV file as it
# was and leave no temporary file behind. Then the same for a reader of its
# output that goes away (SIGPIPE from a real pipe), and a later run after
# SIGKILL, which cannot be caught: the leftover is neither listed nor in the way.
#
# Usage: signal_cleanup.sh <sfvmake>
set -uo pipefail
set -m  # jobs in their own process group, so SIGINT is not ignored in them
ulimit -c 0  # SIGQUIT, SIGXCPU and SIGXFSZ would dump core

sfvmake=${1:?usage: $0 <sfvmake>}
source "$(dirname "${BASH_SOURCE[0]}")/stopped_run.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-signals-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# A sparse file far too large to be read before the signal arrives, after
# enough small files that a reader of the output has long gone.
truncate -s 1T big.dat || { echo "skipped: no sparse files here"; exit 77; }
for i in $(seq -w 1 40); do printf 'small %s' "$i" > "a$i.dat"; done
printf '; older SFV file\r\n' > x.sfv
cp x.sfv older.sfv

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
# Checks that the last run left x.sfv as it was and no temporary file.
check_left() {  # <what> <status> <expected status>
  local problems=()
  [[ $2 -eq $3 ]] || problems+=("exit status $2, not $3")
  stopped_run_problems
  if [[ ${#problems[@]} -eq 0 ]]; then
    echo "ok   $1"
  else
    fail "$1: ${problems[*]}; its output ends: $(tail -c 300 out.txt 2>&1 | tr '\r\n' '  ')"
  fi
  find . -maxdepth 1 -name '.zelvo-*.part' -delete
}

# Starts sfvmake in the background (its id in pid) and waits until the big
# file is being read (its line is flushed before the read).
start_reading_big_file() {
  "$sfvmake" x.sfv '*.dat' > out.txt &
  pid=$!
  for _ in $(seq 1 300); do
    grep -q 'Processing file big.dat' out.txt && break
    sleep 0.1
  done
}

for signal in INT TERM HUP QUIT PIPE USR1 USR2 ALRM XFSZ XCPU VTALRM PROF; do
  start_reading_big_file
  kill -s "$signal" "$pid"
  waited=0
  while kill -0 "$pid" 2> /dev/null && ((waited < 100)); do
    sleep 0.1
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2> /dev/null; then
    kill -s KILL "$pid"
    fail "SIG$signal: sfvmake did not end"
    continue
  fi
  wait "$pid"
  check_left "SIG$signal" $? $((128 + $(kill -l "$signal")))
done

# Standard output a pipe whose reader has gone (as after "| head -c 20"): the
# first write raises SIGPIPE. Perl (in every Debian system) closes the
# reading end before it starts the program, so there is no race.
perl -e '$SIG{PIPE} = "DEFAULT"; pipe(my $r, my $w) or die; close $r; open(STDOUT, ">&", $w) or die; exec @ARGV' \
  "$sfvmake" x.sfv '*.dat'
check_left "SIGPIPE from a closed pipe" $? $((128 + $(kill -l PIPE)))

# SIGKILL leaves the temporary file; a later run neither lists it nor fails.
start_reading_big_file
kill -s KILL "$pid"
wait "$pid"
if [[ $(find . -maxdepth 1 -name '.zelvo-*.part' | wc -l) -ne 1 ]]; then
  fail "SIGKILL: expected the one temporary file it cannot remove"
fi
if ! "$sfvmake" y.sfv '*.sfv' '.*' 'a01.dat' > /dev/null || grep -q 'zelvo' y.sfv; then
  fail "a later run after SIGKILL listed or tripped over the leftover"
else
  echo "ok   a later run after SIGKILL"
fi
[[ $failures -eq 0 ]]
