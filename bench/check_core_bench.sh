#!/usr/bin/env bash
# The check core at the machine's speed on every workload: each ratio of the
# table below, timed in alternating rounds from the page cache, on every core
# and again on two (taskset -c 0,1). Prints the CPU, the core count and the
# load average.
#
#   release 16 x 64 MiB / the same 1 GiB as one file        (target <= 1.25)
#   release 64 x 16 MiB / the same 1 GiB as one file        (target <= 1.25)
#   4 GiB of 64 x 64 MiB / 4 x the one file                 (target <= 1.25)
#   20,000 files of 1-4 KB: default / the best -j           (target <= 1.15)
#   16 x 64 MiB: default / the best -j                      (target <= 1.15)
#   20,000 names in upper case / the exact names            (target <= 1.3)
#
# Usage: bench/check_core_bench.sh <build-dir> [rounds] [folder]
#   folder: where the files are made (default /var/tmp: on disk). With
#   ZELVO_BENCH_KEEP=1 they stay there and a later run uses them again.
#   ZELVO_BENCH_CORES="all 2" (the default) says which core sets to run on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

base=${3:-/var/tmp}
bench_args "${@:1:2}"
require_built "$sfvverify" "$sfvmake"

data=$base/zelvo-check-core
if [[ ${ZELVO_BENCH_KEEP:-0} != 1 ]]; then
  trap 'rm -rf "$data"' EXIT
fi
mkdir -p "$data"
cd "$data"

# The data, made once: one 1 GiB file, the same bytes cut into 16 x 64 MiB
# and 64 x 16 MiB, 64 x 64 MiB (four copies of the 16), 20,000 small files,
# and 20,000 empty files listed in upper case and as they are named.
if [[ ! -f made ]]; then
  echo "Making the files in $data ..."
  rm -rf ./*
  head -c 1G /dev/urandom > one.bin
  mkdir r16 r64 r4g small case
  split -b 64M -d -a 2 one.bin r16/rel.r
  split -b 16M -d -a 2 one.bin r64/rel.r
  for copy in 0 1 2 3; do
    for part in r16/rel.r*; do cp "$part" "r4g/rel$copy.${part##*.}"; done
  done
  "$sfvmake" one.sfv one.bin > /dev/null
  (cd r16 && "$sfvmake" rel.sfv 'rel.r??' > /dev/null)
  (cd r64 && "$sfvmake" rel.sfv 'rel.r??' > /dev/null)
  (cd r4g && "$sfvmake" rel.sfv 'rel?.r??' > /dev/null)
  (cd small && python3 - << 'EOF'
import os, random
random.seed(20000)
for i in range(20000):
    with open('f%05d.dat' % i, 'wb') as f:
        f.write(os.urandom(random.randint(1024, 4096)))
EOF
  )
  (cd small && "$sfvmake" all.sfv '*.dat' > /dev/null)
  (cd case && seq -f 'cd1.r%05g' 0 19999 | xargs touch &&
    awk 'BEGIN { for (i = 0; i < 20000; i++) {
      name = sprintf("cd1.r%05d", i); printf "%s 00000000\r\n", name > "exact.sfv"
      printf "%s 00000000\r\n", toupper(name) > "upper.sfv" } }')
  touch made
fi
for list in one.sfv r16/rel.sfv r64/rel.sfv r4g/rel.sfv small/all.sfv case/exact.sfv case/upper.sfv; do
  "$sfvverify" "$list" > out.txt || { tail -3 out.txt; echo "$list failed" >&2; exit 1; }
done
cat one.bin r16/* r64/* r4g/* > /dev/null
find small case -type f -exec cat {} + > /dev/null

# Seconds of one sfvverify run, its output to a file.
verify_seconds() {  # <list> [options...]
  local list=$1
  shift
  local start=$EPOCHREALTIME
  $pin "$sfvverify" "$@" "$list" > out.txt || true
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

run_on() {  # <cores: all or 2>
  local cores=$1 pin=""
  local -a jobs=(1 2 4 8)
  if [[ $cores == 2 ]]; then
    pin="taskset -c 0,1"
    jobs=(1 2)
  else
    [[ $(nproc) -gt 8 ]] && jobs+=("$(nproc)")
  fi
  # The cases: a label and the arguments of verify_seconds.
  local -a labels=("one 1 GiB file" "16 x 64 MiB" "64 x 16 MiB" "64 x 64 MiB (4 GiB)"
    "20,000 small files" "20,000 exact names" "20,000 upper-case names")
  local -a cases=("one.sfv" "r16/rel.sfv" "r64/rel.sfv" "r4g/rel.sfv" "small/all.sfv"
    "case/exact.sfv" "case/upper.sfv")
  local j
  for j in "${jobs[@]}"; do
    labels+=("20,000 small files -j $j" "16 x 64 MiB -j $j")
    cases+=("small/all.sfv -j $j" "r16/rel.sfv -j $j")
  done
  local -a times=()
  local round k
  for ((round = 1; round <= rounds; round++)); do
    for ((k = 0; k < ${#cases[@]}; k++)); do
      # shellcheck disable=SC2086 # the case holds the list and its options
      times[k]+="$(verify_seconds ${cases[k]}) "
    done
  done
  local -a m=()
  echo
  if [[ $cores == 2 ]]; then
    echo "On 2 cores ($pin), median of $rounds alternating rounds:"
  else
    echo "On every core ($(nproc)), median of $rounds alternating rounds:"
  fi
  for ((k = 0; k < ${#cases[@]}; k++)); do
    m[k]=$(echo "${times[k]}" | median)
    printf "  %-32s %8.3f s\n" "${labels[k]}" "${m[k]}"
  done
  # The best -j of each workload.
  local best_small=${m[7]} best_large=${m[8]}
  for ((k = 7; k < ${#cases[@]}; k += 2)); do
    best_small=$(awk -v a="$best_small" -v b="${m[k]}" 'BEGIN { print (b < a) ? b : a }')
    best_large=$(awk -v a="$best_large" -v b="${m[k + 1]}" 'BEGIN { print (b < a) ? b : a }')
  done
  ratio_line() {  # <label> <a> <b> <target>
    awk -v n="$1" -v a="$2" -v b="$3" -v t="$4" \
      'BEGIN { printf "  %-52s = %.2f   (target %s)\n", n, a / b, t }'
  }
  ratio_line "16 x 64 MiB / one 1 GiB file" "${m[1]}" "${m[0]}" "<= 1.25"
  ratio_line "64 x 16 MiB / one 1 GiB file" "${m[2]}" "${m[0]}" "<= 1.25"
  ratio_line "4 GiB of 64 x 64 MiB / 4 x one 1 GiB file" "${m[3]}" \
    "$(awk -v a="${m[0]}" 'BEGIN { print 4 * a }')" "<= 1.25"
  ratio_line "20,000 small files: default / best -j" "${m[4]}" "$best_small" "<= 1.15"
  ratio_line "16 x 64 MiB: default / best -j" "${m[1]}" "$best_large" "<= 1.15"
  ratio_line "20,000 upper-case names / exact names" "${m[6]}" "${m[5]}" "<= 1.3"
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
echo "Files in $data ($(stat -f -c %T .))"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for cores in ${ZELVO_BENCH_CORES:-all 2}; do run_on "$cores"; done
echo
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
