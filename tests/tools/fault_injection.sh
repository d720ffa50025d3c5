#!/usr/bin/env bash
# Fails one system call of sfvmake's write path or of its reading with EIO,
# by strace's fault injection, at its first and at a later occurrence. Every
# run must end with exit status 1 and the I/O error report, leave the older
# SFV file byte for byte as it was, and leave no temporary file behind.
#
# Each row: a name, the system call, a pattern its strace -y line must match
# (the occurrences of the call that count), and which of those to fail.
#
# Usage: fault_injection.sh <sfvmake>
set -uo pipefail

sfvmake=${1:?usage: $0 <sfvmake>}
source "$(dirname "${BASH_SOURCE[0]}")/../strace_faults.sh"
source "$(dirname "${BASH_SOURCE[0]}")/stopped_run.sh"
faults_require_strace
faults_enter_work_dir faults

# Enough files with long names that the SFV file takes several writes.
for i in $(seq -w 1 300); do
  printf 'contents of file %s' "$i" > "release-file-with-a-long-name-$i.dat"
done
printf '; older SFV file\r\nrelease-file-with-a-long-name-001.dat 00000000\r\n' > x.sfv
cp x.sfv older.sfv
# Two masks: the folder is listed twice.
args=(x.sfv '*.dat' 'release-file-*-00?.dat')

rows=(
  "create the temporary file|openat|\\.zelvo-[a-z0-9]{8}\\.part\", .*O_EXCL|first"
  "first write|write|^write\\([0-9]+<[^>]*\\.part>|first"
  "later write|write|^write\\([0-9]+<[^>]*\\.part>|last"
  "keep the owner|fchown|\\.part>|first"
  "keep the permission bits|fchmod|\\.part>|first"
  "flush to disk|fsync|\\.part>|first"
  "close the temporary file|close|^close\\([0-9]+<[^>]*\\.part>|first"
  "rename over the SFV file|rename|\\.part\", \"x\\.sfv\"|first"
  "open the folder|openat|O_DIRECTORY|first"
  "open the folder again|openat|O_DIRECTORY|last"
  "first read of the folder|getdents64|^getdents64|first"
  "later read of the folder|getdents64|^getdents64|last"
  "open the first listed file|openat|\"release-file-[^\"]*\\.dat\", O_RDONLY|first"
  "open a later listed file|openat|\"release-file-[^\"]*\\.dat\", O_RDONLY|last"
  "first read of a listed file|pread64|^pread64\\([0-9]+<[^>]*\\.dat>|first"
  "later read of a listed file|pread64|^pread64\\([0-9]+<[^>]*\\.dat>|last"
)

# strace counts the calls of one thread: the run is held to one CPU, so one
# thread reads every file.
if ! command -v taskset > /dev/null; then
  echo "skipped: taskset is missing (apt-get install util-linux)"
  exit 77
fi
taskset -pc "$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')" $$ > /dev/null

failures=0
injected=0
for row in "${rows[@]}"; do
  IFS='|' read -r what call pattern which <<< "$row"
  # A run without faults shows which occurrence of the call to fail.
  line=$(faults_find_call "$call" "$pattern" "$which" "$sfvmake" "${args[@]}")
  cp older.sfv x.sfv
  if [[ -z $line ]]; then
    echo "FAIL $what: no $call call matches $pattern"
    failures=$((failures + 1))
    continue
  fi
  faults_inject "$call" "$line" EIO "$sfvmake" "${args[@]}"
  problems=()
  injected=$((injected + faults_count))
  [[ $faults_count -eq 1 ]] || problems+=("$faults_count faults injected, not 1")
  [[ $faults_status -eq 1 ]] || problems+=("exit status $faults_status")
  grep -q '^I/O error 5: Input/output error: ' out.txt || problems+=("no I/O error report")
  ! grep -q '^Finished\.' out.txt || problems+=("reported Finished.")
  stopped_run_problems
  if [[ ${#problems[@]} -eq 0 ]]; then
    echo "ok   $what ($call, occurrence $which, call #$line)"
  else
    echo "FAIL $what ($call, occurrence $which, call #$line): ${problems[*]}"
    sed 's/^/     | /' out.txt | tail -n 3
    failures=$((failures + 1))
  fi
  cp older.sfv x.sfv
  find . -maxdepth 1 -name '.zelvo-*.part' -delete
done

echo "${#rows[@]} cases, $injected faults injected, $failures failed"
[[ $failures -eq 0 ]]
