#!/usr/bin/env bash
# Times sfvverify on an SFV file whose names stand in another letter case than
# the files (as SFV files made on systems that ignore case list them) against
# the same check with the exact names, in one run: 20,000 files, each listed
# once. Then checks 100,000 and 1,000,000 upper-case entries (the same files
# listed over and over) and prints the time per entry of each, to show the
# lookup grows linearly with the entries.
#
# Usage: bench/other_case_bench.sh <build-dir> [rounds]
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
  echo "usage: $0 <build-dir> [rounds]" >&2
  exit 2
fi
sfvverify=$(realpath "$1")/tools/sfvverify
rounds=${2:-3}
[[ -x $sfvverify ]] || { echo "no $sfvverify: build the sfvverify target first" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-case-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

files=20000
echo "Making $files empty files in $work ..."
seq -f 'cd1.r%05g' 0 $((files - 1)) | xargs touch
# Entry lines "<name> 00000000" (an empty file's CRC) with CR LF ends.
entries() {  # <count> <upper|exact>
  awk -v n="$1" -v files="$files" -v kind="$2" 'BEGIN {
    for (i = 0; i < n; i++) {
      name = sprintf("cd1.r%05d", i % files)
      if (kind == "upper") name = toupper(name)
      printf "%s 00000000\r\n", name
    }
  }'
}
entries "$files" exact > exact.sfv
entries "$files" upper > upper.sfv
entries 100000 upper > upper-100k.sfv
entries 1000000 upper > upper-1m.sfv

# "<wall> <cpu>" seconds of the run with the least CPU time out of `rounds`
# (the machine may be shared, so wall time waits on others); every run must
# find every file good.
best_time() {
  local best_wall= best_cpu=
  for ((round = 1; round <= rounds; round++)); do
    /usr/bin/time -f '%e %U %S' -o time.txt "$sfvverify" "$1" > verify.log ||
      { tail -n 3 verify.log; echo "$1 failed" >&2; exit 1; }
    read -r wall user sys < <(tail -n 1 time.txt)
    local cpu
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    if [[ -z $best_cpu ]] || awk -v t="$cpu" -v b="$best_cpu" 'BEGIN { exit !(t < b) }'; then
      best_cpu=$cpu
      best_wall=$wall
    fi
  done
  echo "$best_wall $best_cpu"
}

read -r exact_wall exact_cpu < <(best_time exact.sfv)
read -r upper_wall upper_cpu < <(best_time upper.sfv)
awk -v ew="$exact_wall" -v ec="$exact_cpu" -v uw="$upper_wall" -v uc="$upper_cpu" -v n="$files" 'BEGIN {
  printf "%d entries, exact names:      %7.2f s wall %6.2f s CPU\n", n, ew, ec
  printf "%d entries, upper-case names: %7.2f s wall %6.2f s CPU\n", n, uw, uc
  printf "upper-case / exact: %.2fx CPU, %.2fx wall (goal: within 2x)\n", uc / ec, uw / ew
}'
read -r small_wall small_cpu < <(best_time upper-100k.sfv)
read -r large_wall large_cpu < <(best_time upper-1m.sfv)
awk -v sw="$small_wall" -v sc="$small_cpu" -v lw="$large_wall" -v lc="$large_cpu" 'BEGIN {
  printf "100000 upper-case entries:    %7.2f s wall %6.2f s CPU (%.2f us CPU per entry)\n", sw, sc, sc / 1e5 * 1e6
  printf "1000000 upper-case entries:   %7.2f s wall %6.2f s CPU (%.2f us CPU per entry)\n", lw, lc, lc / 1e6 * 1e6
  printf "10x the entries: %.2fx the CPU time, %.2fx the wall time (linear: 10x)\n", lc / sc, lw / sw
}'
