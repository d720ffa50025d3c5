#!/usr/bin/env bash
# Times checking a 1 GiB release (16 files of 64 MiB) from the page cache:
# cat (the cost of reading alone), sfvverify, rhash -c and cksfv -f, in
# alternating rounds, and prints each median with its ratio to cat, plus the
# peak resident memory of sfvverify.
#
# Usage: bench/release_bench.sh <build-dir> [rounds]
#   <build-dir>/tools/sfvverify must exist; <build-dir>/tools/sfvmake writes the
#   SFV file when it exists, otherwise rhash does.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/timing.sh"

bench_args "$@"
require_built "$sfvverify"
for tool in rhash cksfv; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (apt-get install $tool)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

enter_work_dir release

make_release
if [[ -x $sfvmake ]]; then
  "$sfvmake" release.sfv 'release.r??' > /dev/null
  made_by=sfvmake
else
  rhash --sfv "${files[@]}" > release.sfv
  made_by="rhash --sfv"
fi
echo "SFV written by $made_by: $(grep -vc '^;' release.sfv) entries"

# Every checker must accept the release before it is timed.
"$sfvverify" release.sfv > verify.log || { cat verify.log; echo "sfvverify failed" >&2; exit 1; }
rhash -c release.sfv > /dev/null
cksfv -q -f release.sfv > /dev/null

cat "${files[@]}" > /dev/null  # warm the page cache
cat "${files[@]}" > /dev/null

names=(cat sfvverify "rhash -c" "cksfv -f")
run() {
  case $1 in
    0) cat "${files[@]}" > /dev/null ;;
    1) "$sfvverify" release.sfv > /dev/null ;;
    2) rhash -c release.sfv > /dev/null ;;
    3) cksfv -q -f release.sfv > /dev/null ;;
  esac
}

time_rounds

verify_median=$(echo "${times[1]}" | median)
echo
echo "1 GiB release from the page cache, median of $rounds alternating rounds:"
median_table 10
rhash_median=$(echo "${times[2]}" | median)
awk -v v="$verify_median" -v c="$cat_median" -v r="$rhash_median" \
  'BEGIN { printf "\n  sfvverify / cat      = %.2f   (target <= 1.2)\n", v / c;
           printf "  rhash -c / sfvverify = %.2f   (target >= 6)\n", r / v }'

rss_kib=$(/usr/bin/time -f '%M' "$sfvverify" release.sfv 2>&1 > /dev/null | tail -1)
awk -v k="$rss_kib" 'BEGIN { printf "  sfvverify peak RSS   = %d KiB = %.2f MiB   (target <= 4 MiB)\n", k, k / 1024 }'
