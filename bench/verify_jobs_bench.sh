#!/usr/bin/env bash
# Times checking a 1 GiB release (16 files of 64 MiB) from the page cache with
# sfvverify -j 2 next to cat (reading alone, one thread) and sfvverify -j 1,
# in alternating rounds, and prints the medians and their ratios, the CPU time
# of one more run of each and the load average. The runs share the machine
# with whatever else runs: only the ratios of one run mean something, and only
# while the load leaves a second core free.
#
# Usage: bench/verify_jobs_bench.sh <build-dir> [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

bench_args "$@"
require_built "$sfvverify" "$sfvmake"

enter_work_dir jobs

make_release
"$sfvmake" release.sfv 'release.r??' > /dev/null
"$sfvverify" -j 2 release.sfv > /dev/null || { echo "sfvverify -j 2 failed" >&2; exit 1; }
cmp <("$sfvverify" -j 1 release.sfv) <("$sfvverify" -j 2 release.sfv) ||
  { echo "-j 1 and -j 2 print different output" >&2; exit 1; }
cat "${files[@]}" > /dev/null  # warm the page cache
cat "${files[@]}" > /dev/null

names=(cat "sfvverify -j 1" "sfvverify -j 2")
run() {
  case $1 in
    0) cat "${files[@]}" ;;
    1) "$sfvverify" -j 1 release.sfv ;;
    2) "$sfvverify" -j 2 release.sfv ;;
  esac
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
time_rounds

one_median=$(echo "${times[1]}" | median)
two_median=$(echo "${times[2]}" | median)
echo
echo "1 GiB release from the page cache, $(nproc) cores, median of $rounds alternating rounds:"
median_table 16
if [[ -x /usr/bin/time ]]; then
  echo
  echo "  CPU seconds of one more run (user + system):"
  for ((k = 0; k < ${#names[@]}; k++)); do
    case $k in
      0) cpu=$(/usr/bin/time -f '%U %S' cat "${files[@]}" 2>&1 > /dev/null) ;;
      1) cpu=$(/usr/bin/time -f '%U %S' "$sfvverify" -j 1 release.sfv 2>&1 > /dev/null) ;;
      2) cpu=$(/usr/bin/time -f '%U %S' "$sfvverify" -j 2 release.sfv 2>&1 > /dev/null) ;;
    esac
    awk -v n="${names[k]}" -v c="$cpu" 'BEGIN { split(c, t, " "); printf "  %-16s %9.3f\n", n, t[1] + t[2] }'
  done
fi
echo
echo "  load average before the rounds: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v two="$two_median" -v one="$one_median" -v c="$cat_median" \
  'BEGIN { printf "\n  sfvverify -j 2 / cat            = %.2f   (target <= 0.7)\n", two / c;
           printf "  sfvverify -j 2 / sfvverify -j 1 = %.2f\n", two / one }'
