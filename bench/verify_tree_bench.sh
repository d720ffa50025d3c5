#!/usr/bin/env bash
# Times checking a tree of 200 SFV files over 20,000 small files from the page
# cache: one sfvverify -r run next to a shell loop that starts sfvverify once
# per SFV file, in alternating rounds, and prints the medians and their ratio.
# The machine may be shared, so only the ratio of one run means something.
#
# Usage: bench/verify_tree_bench.sh <build-dir> [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

bench_args "$@"
require_built "$sfvverify" "$sfvmake"

enter_work_dir tree

echo "Making 200 folders of 100 small files in $work ..."
block=$(head -c 3000 /dev/urandom | base64 -w 0)
for ((d = 0; d < 200; d++)); do
  printf -v folder 'album%03d' "$d"
  mkdir "$folder"
  for ((f = 0; f < 100; f++)); do
    printf -v track 'track%03d.mp3' "$f"  # no subshell per file
    printf '%s %d %d\n' "$block" "$d" "$f" > "$folder/$track"
  done
  (cd "$folder" && "$sfvmake" "$folder.sfv" '*.mp3' > /dev/null)
done

loop() {
  local sfv status=0
  for sfv in album*/*.sfv; do "$sfvverify" "$sfv" || status=1; done
  return $status
}
"$sfvverify" -r . > tree.log || { tail tree.log; echo "sfvverify -r failed" >&2; exit 1; }
tail -1 tree.log
loop > /dev/null || { echo "a single run failed" >&2; exit 1; }

names=("shell loop" "sfvverify -r" "sfvverify -r -j 2")
run() {
  case $1 in
    0) seconds_of loop ;;
    1) seconds_of "$sfvverify" -r . ;;
    2) seconds_of "$sfvverify" -r -j 2 . ;;
  esac
}
declare -a times
for ((round = 1; round <= rounds; round++)); do
  for ((k = 0; k < ${#names[@]}; k++)); do times[k]+="$(run "$k") "; done
done

loop_median=$(echo "${times[0]}" | median)
echo
echo "200 SFV files over 20,000 files from the page cache, $(nproc) cores, median of $rounds rounds:"
printf '  %-18s %9s %9s\n' "" "seconds" "x loop"
for ((k = 0; k < ${#names[@]}; k++)); do
  m=$(echo "${times[k]}" | median)
  awk -v n="${names[k]}" -v m="$m" -v l="$loop_median" \
    'BEGIN { printf "  %-18s %9.3f %9.2f\n", n, m, m / l }'
done
