#!/usr/bin/env bash
# What a list whose name does not tell the algorithm costs, against the same
# lines in a list named for it: 16 x 64 MiB from the page cache, alternating
# rounds, the medians and their ratios. Prints the CPU, the core count and
# the load average.
#
#   sha256sum lines in checksums.txt / in SHA256SUMS    (one read each: ~1)
#   b3sum lines in checksums.txt / in B3SUMS            (the first file read twice)
#   b2sum and sha512sum lines by turns / tagged         (the judge's second reads)
#
# Usage: bench/guessed_algorithm_bench.sh <build-dir> [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"
bench_args "$@"
require_built "$sfvverify"
command -v b3sum > /dev/null || { echo "needs b3sum" >&2; exit 2; }

enter_work_dir guessed
for i in $(seq -w 0 15); do head -c 64M /dev/urandom > "part$i.bin"; done
sha256sum part*.bin > SHA256SUMS && cp SHA256SUMS sha.txt
b3sum part*.bin > B3SUMS && cp B3SUMS b3.txt
: > mixed.txt && : > mixed-tagged.txt
for i in $(seq -w 0 15); do
  tool=$( (( 10#$i % 2 )) && echo b2sum || echo sha512sum)
  "$tool" "part$i.bin" >> mixed.txt
  "$tool" --tag "part$i.bin" >> mixed-tagged.txt
done
cat part*.bin > /dev/null  # into the page cache

names=(sha.txt SHA256SUMS b3.txt B3SUMS mixed.txt mixed-tagged.txt)
run() { "$sfvverify" -q "${names[$1]}"; }
time_rounds

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), cores: $(nproc), load: $(cut -d' ' -f1-3 /proc/loadavg)"
for pair in "0 1 sha256sum" "2 3 b3sum" "4 5 b2sum+sha512sum"; do
  read -r g n what <<< "$pair"
  guessed=$(echo "${times[g]}" | median)
  named=$(echo "${times[n]}" | median)
  awk -v d="$what" -v g="$guessed" -v n="$named" \
    'BEGIN { printf "%-18s unnamed %.3f s, named or tagged %.3f s, ratio %.2f\n", d, g, n, g / n }'
done
