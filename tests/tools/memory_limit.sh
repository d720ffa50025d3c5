#!/usr/bin/env bash
# Under an address-space limit (ulimit -v, prlimit --as; common on batch
# systems) the default run passes wherever one thread (-j 1) passes: a thread
# or buffer that cannot be had means fewer threads, never a stopped run; and
# sfvmake -a, which has no -j, passes there too.
#
# Usage: memory_limit.sh <sfvmake> <sfvverify>
set -uo pipefail

sfvmake=$(realpath "${1:?usage: $0 <sfvmake> <sfvverify>}")
sfvverify=$(realpath "${2:?usage: $0 <sfvmake> <sfvverify>}")
if [[ -n ${ZELVO_SANITIZED:-} ]]; then
  echo "skipped: the sanitizers reserve more address space than any such limit"
  exit 77
fi
command -v prlimit > /dev/null || { echo "skipped: prlimit is missing"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-memory-limit-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
for i in 1 2 3 4 5 6 7 8; do head -c 3000000 /dev/urandom > "part$i.bin"; done
sha256sum part*.bin > SHA256SUMS
cksfv -b part*.bin > release.sfv 2> /dev/null || "$sfvmake" release.sfv 'part*.bin' > /dev/null

failures=0
for limit in 100000000 40000000 30000000; do
  for run in "$sfvverify SHA256SUMS" "$sfvverify release.sfv" "$sfvmake -a sha256 new.sha256 part*.bin"; do
    if [[ $run == "$sfvverify"* ]] && ! prlimit --as=$limit $run -j 1 > /dev/null 2>&1; then
      echo "skip $run at $limit bytes: it fails on one thread too"
      continue
    fi
    # shellcheck disable=SC2086
    if prlimit --as=$limit $run > out.txt 2>&1; then
      echo "ok   $run at $limit bytes"
    else
      echo "FAIL $run at $limit bytes: $(tail -2 out.txt)"
      failures=$((failures + 1))
    fi
  done
done
echo "$failures failed"
[[ $failures -eq 0 ]]
