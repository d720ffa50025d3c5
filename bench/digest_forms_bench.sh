#!/usr/bin/env bash
# The one-digest path next to the other tools' forms: sfvverify on 20,000
# small files listed one digest a line (sha256sum, xxhsum -H1), and the same
# files in rhash's and hashdeep's lists of two digests a line, each timed in
# alternating rounds from the page cache. With a second build (the code
# before the forms), its times on the one-digest lists are taken in the same
# rounds: "this build / the other" is the cost of the forms on the lines
# that do not use them. Prints the CPU and the core count.
#
#   SHA256SUMS, this build / the other build                 (target <= 1.03)
#   xxhsum -H1 .xxh64, this build / the other build            (target <= 1.03)
#   rhash --md5 --sha256 / md5sum list plus sha256sum list   (reported)
#
# Usage: bench/digest_forms_bench.sh <build-dir> [rounds] [other-build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

other=${3:-}
bench_args "${@:1:2}"
require_built "$sfvverify"
other_verify=""
if [[ -n $other ]]; then
  other_verify=$(realpath "$other")/tools/sfvverify
  require_built "$other_verify"
fi
for tool in sha256sum md5sum xxhsum rhash hashdeep; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

enter_work_dir digest-forms
python3 - << 'PY'
import os, random
random.seed(45)
for i in range(20000):
    with open('f%05d.dat' % i, 'wb') as f:
        f.write(os.urandom(random.randint(1024, 4096)))
PY
sha256sum -- *.dat > SHA256SUMS
md5sum -- *.dat > MD5SUMS
xxhsum -H1 -- *.dat > release.xxh64 2> /dev/null
rhash --md5 --sha256 -- *.dat > rhash.list
hashdeep -l -- *.dat > hashdeep.list
for list in SHA256SUMS MD5SUMS release.xxh64 rhash.list hashdeep.list; do
  "$sfvverify" "$list" > out.txt || { tail -3 out.txt; echo "$list failed" >&2; exit 1; }
done
cat -- *.dat > /dev/null

verify() {  # <program> <list>...
  seconds_of "$@"
}
declare -a labels=("SHA256SUMS" "xxhsum -H1 .xxh64" "MD5SUMS + SHA256SUMS" "rhash --md5 --sha256"
  "hashdeep (size, MD5, SHA-256)")
declare -a cases=("$sfvverify SHA256SUMS" "$sfvverify release.xxh64" "$sfvverify MD5SUMS SHA256SUMS"
  "$sfvverify rhash.list" "$sfvverify hashdeep.list")
if [[ -n $other_verify ]]; then
  labels+=("SHA256SUMS, other build" "xxhsum -H1 .xxh64, other build")
  cases+=("$other_verify SHA256SUMS" "$other_verify release.xxh64")
fi
declare -a times=()
for ((round = 1; round <= rounds; round++)); do
  for ((k = 0; k < ${#cases[@]}; k++)); do
    # shellcheck disable=SC2086 # the case holds the program and its lists
    times[k]+="$(verify ${cases[k]}) "
  done
done

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "20,000 files of 1-4 KB, median of $rounds alternating rounds:"
declare -a m=()
for ((k = 0; k < ${#cases[@]}; k++)); do
  m[k]=$(echo "${times[k]}" | median)
  printf "  %-34s %8.3f s\n" "${labels[k]}" "${m[k]}"
done
ratio_line() {  # <label> <a> <b> <target>
  awk -v n="$1" -v a="$2" -v b="$3" -v t="$4" \
    'BEGIN { printf "  %-52s = %.2f   (target %s)\n", n, a / b, t }'
}
ratio_line "rhash --md5 --sha256 / MD5SUMS + SHA256SUMS" "${m[3]}" "${m[2]}" "reported"
if [[ -n $other_verify ]]; then
  ratio_line "SHA256SUMS, this build / the other" "${m[0]}" "${m[5]}" "<= 1.03"
  ratio_line "xxhsum -H1 .xxh64, this build / the other" "${m[1]}" "${m[6]}" "<= 1.03"
fi
