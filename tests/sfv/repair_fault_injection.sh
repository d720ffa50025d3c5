#!/usr/bin/env bash
# Fails one system call of the line-end repair (strace fault injection): a
# full disk or quota on the copy's writes, its flush or its creation, and a
# failed rename. Every run must leave the SFV file byte for byte as it was,
# leave no copy behind, and say which error stopped the repair. A symbolic
# link is never repaired: it and the file it points to stay as they are.
#
# Each row: a name, the system call, a pattern its strace -y line must match
# (the occurrences of the call that count), which of those to fail, and the
# error to inject.
#
# Usage: repair_fault_injection.sh <repair_runner>
set -uo pipefail

runner=$(realpath "${1:?usage: $0 <repair_runner>}")
source "$(dirname "${BASH_SOURCE[0]}")/../strace_faults.sh"
faults_require_strace
faults_enter_work_dir repair-faults
mkdir real

# Bare LF ends over several blocks, so the copy takes several writes.
for i in $(seq -w 1 8000); do
  printf 'release-file-%s.rar 0A1B2C3D\n' "$i"
done > original.sfv
ln -s real/x.sfv link.sfv

copy='\.zelvo-[a-z0-9]{8}\.part'
rows=(
  "create the copy|openat|$copy\", .*O_EXCL|first|ENOSPC"
  "first write of the copy|write|^write\\([0-9]+<[^>]*$copy>|first|ENOSPC"
  "later write of the copy|write|^write\\([0-9]+<[^>]*$copy>|last|ENOSPC"
  "quota on a write|write|^write\\([0-9]+<[^>]*$copy>|last|EDQUOT"
  "flush the copy|fsync|$copy>|first|ENOSPC"
  "close the copy|close|^close\\([0-9]+<[^>]*$copy>|first|EIO"
  "rename over the SFV file|rename|$copy\", \"[^\"]*x\\.sfv\"|first|EROFS"
)

failures=0
injected=0
for sfv in real/x.sfv; do
  for row in "${rows[@]}"; do
    IFS='|' read -r what call pattern which error <<< "$row"
    what="$what ($sfv)"
    # A run without faults shows which occurrence of the call to fail.
    cp original.sfv real/x.sfv
    line=$(faults_find_call "$call" "$pattern" "$which" "$runner" "$sfv")
    cp original.sfv real/x.sfv
    if [[ -z $line ]]; then
      echo "FAIL $what: no $call call matches $pattern"
      failures=$((failures + 1))
      continue
    fi
    faults_inject "$call" "$line" "$error" "$runner" "$sfv"
    problems=()
    injected=$((injected + faults_count))
    [[ $faults_count -eq 1 ]] || problems+=("$faults_count faults injected, not 1")
    [[ $faults_status -eq 0 ]] || problems+=("exit status $faults_status")
    grep -q '^failed: ' out.txt || problems+=("outcome: $(cat out.txt)")
    cmp -s real/x.sfv original.sfv || problems+=("the SFV file changed")
    [[ -L link.sfv ]] || problems+=("the link is no link")
    leftovers=$(find . -name '.zelvo-*.part' | wc -l)
    [[ $leftovers -eq 0 ]] || problems+=("$leftovers copies left")
    if [[ ${#problems[@]} -eq 0 ]]; then
      echo "ok   $what ($call $error, occurrence $which, call #$line): $(cat out.txt)"
    else
      echo "FAIL $what ($call $error, occurrence $which, call #$line): ${problems[*]}"
      failures=$((failures + 1))
    fi
    find . -name '.zelvo-*.part' -delete
  done
done

# A link is left alone, and so is the file it points to.
cp original.sfv real/x.sfv
"$runner" link.sfv > out.txt
if ! grep -qx 'not writable' out.txt || [[ ! -L link.sfv ]] || ! cmp -s real/x.sfv original.sfv; then
  echo "FAIL the repair through a link: $(cat out.txt)"
  failures=$((failures + 1))
fi

# Without faults the repair goes through.
"$runner" real/x.sfv > out.txt
if ! grep -qx 'repaired' out.txt || cmp -s real/x.sfv original.sfv; then
  echo "FAIL the repair without faults: $(cat out.txt)"
  failures=$((failures + 1))
fi

echo "${#rows[@]} cases, $injected faults injected, $failures failed"
[[ $failures -eq 0 ]]
