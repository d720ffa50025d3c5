#!/usr/bin/env bash
# Times sfvverify with its default threads against cat on a warm 1 GiB release
# (16 x 64 MiB) and on one warm 1 GiB file, and rhash -c against sfvverify, in
# alternating rounds (9 by default). sfvverify runs twice per round: with the
# kernel the CPU picks and with ZELVO_CRC_KERNEL=pclmul, so a machine with
# AVX-512 shows the other kind's figures too. Each ratio is taken within one
# round; the median, min and max over the rounds are printed, with the CPU,
# the load average before the run and the default number of readers.
#
# Usage: bench/speed_bench.sh <build-dir> [rounds]
# The files live in $TMPDIR (or /tmp). Where that folder's disk reports itself
# rotational (many virtual disks do), sfvverify reads with one thread by
# default; TMPDIR=/dev/shm then measures the every-core default.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

bench_args "$@"
rounds=${2:-9}
require_built "$sfvverify" "$sfvmake"
command -v rhash > /dev/null || { echo "rhash is missing (apt-get install rhash)" >&2; exit 2; }

echo "CPU:          $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //') ($(nproc) usable)"
if grep -qw vpclmulqdq /proc/cpuinfo && grep -qw avx512f /proc/cpuinfo; then
  cpu_kernel=vpclmul
else
  cpu_kernel=pclmul
fi
echo "CPU's kernel: $cpu_kernel"
echo "Load before:  $(cut -d' ' -f1-3 /proc/loadavg)"

enter_work_dir speed
make_release
head -c 1G /dev/urandom > one.bin
"$sfvmake" rel.sfv 'release.r??' > /dev/null
"$sfvmake" one.sfv one.bin > /dev/null
for sfv in rel.sfv one.sfv; do
  "$sfvverify" "$sfv" > default.txt || { cat default.txt; echo "sfvverify $sfv failed" >&2; exit 1; }
  "$sfvverify" -j 1 "$sfv" > one-thread.txt
  cmp -s default.txt one-thread.txt || { echo "$sfv: the default and -j 1 print differently" >&2; exit 1; }
done
rhash -c rel.sfv > /dev/null
device=$(df --output=source . | tail -1)
echo "Work folder:  $work on $device"
echo "Threads:      $(strace -f -qq -e trace=clone,clone3 "$sfvverify" one.sfv 2>&1 > /dev/null |
  grep -c 'clone') started by the default sfvverify (strace)" 2> /dev/null || true
cat "${files[@]}" one.bin > /dev/null  # warm the page cache
cat "${files[@]}" one.bin > /dev/null

names=("cat release" "sfvverify rel.sfv" "sfvverify rel.sfv (pclmul)" "rhash -c rel.sfv"
       "cat one.bin" "sfvverify one.sfv" "sfvverify one.sfv (pclmul)")
run() {
  case $1 in
    0) seconds_of cat "${files[@]}" ;;
    1) seconds_of "$sfvverify" rel.sfv ;;
    2) ZELVO_CRC_KERNEL=pclmul seconds_of "$sfvverify" rel.sfv ;;
    3) seconds_of rhash -c rel.sfv ;;
    4) seconds_of cat one.bin ;;
    5) seconds_of "$sfvverify" one.sfv ;;
    6) ZELVO_CRC_KERNEL=pclmul seconds_of "$sfvverify" one.sfv ;;
  esac
}

declare -a times
ratios=()  # one line per round: the ratios of that round
for ((round = 1; round <= rounds; round++)); do
  declare -a t=()
  for ((k = 0; k < ${#names[@]}; k++)); do
    t[k]=$(run "$k")
    times[k]+="${t[k]} "
  done
  ratios+=("$(awk -v c="${t[0]}" -v v="${t[1]}" -v p="${t[2]}" -v r="${t[3]}" \
    -v c1="${t[4]}" -v v1="${t[5]}" -v p1="${t[6]}" \
    'BEGIN { printf "%f %f %f %f %f %f", v / c, p / c, v1 / c1, p1 / c1, r / v, r / p }')")
done

column_stats() {  # median min max of column $1 of the ratio lines
  local values
  values=$(printf '%s\n' "${ratios[@]}" | awk -v c="$1" '{ print $c }' | tr '\n' ' ')
  printf '%s %s %s' "$(echo "$values" | median)" \
    "$(echo "$values" | tr ' ' '\n' | grep . | sort -g | head -1)" \
    "$(echo "$values" | tr ' ' '\n' | grep . | sort -g | tail -1)"
}

echo
echo "Seconds, median (min-max) of $rounds alternating rounds:"
for ((k = 0; k < ${#names[@]}; k++)); do
  sorted=$(echo "${times[k]}" | tr ' ' '\n' | grep . | sort -g)
  printf '  %-28s %7.3f (%.3f-%.3f)\n' "${names[k]}" "$(echo "${times[k]}" | median)" \
    "$(head -1 <<< "$sorted")" "$(tail -1 <<< "$sorted")"
done
echo
echo "Ratios within each round, median (min-max):"
labels=("sfvverify rel.sfv / cat           ($cpu_kernel)|<= 1.05"
        "sfvverify rel.sfv / cat           (pclmul)|<= 1.05"
        "sfvverify one.sfv / cat one.bin   ($cpu_kernel)|<= 1.05"
        "sfvverify one.sfv / cat one.bin   (pclmul)|<= 1.05"
        "rhash -c / sfvverify rel.sfv      ($cpu_kernel)|>= 6"
        "rhash -c / sfvverify rel.sfv      (pclmul)|>= 6")
for ((c = 1; c <= 6; c++)); do
  IFS='|' read -r label target <<< "${labels[c - 1]}"
  read -r med lo hi <<< "$(column_stats "$c")"
  printf '  %-46s %5.2f (%.2f-%.2f)   target %s\n' "$label" "$med" "$lo" "$hi" "$target"
done
echo "Load after:   $(cut -d' ' -f1-3 /proc/loadavg)"
