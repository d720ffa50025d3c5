#!/usr/bin/env bash
# Times sfvmake -a against the reference tools on a warm 1 GiB release
# (16 x 64 MiB): `sfvmake -a sha256` against `sha256sum FILES > list` and
# `sfvmake -a xxh128` against `xxhsum -H2 FILES > list`, with cat (the cost of
# reading alone), in alternating rounds, and prints each median with its ratio
# to cat and the two ratios to the reference tools, with the CPU, the load
# before the run and the default number of readers. Every list must be byte
# for byte the reference tool's before anything is timed.
#
# Usage: bench/make_digest_bench.sh <build-dir> [rounds]
# The files live in $TMPDIR (or /tmp). Where that folder's disk reports itself
# rotational, sfvmake reads one file at a time; TMPDIR=/dev/shm then measures
# the every-core default.
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/timing.sh"

bench_args "$@"
require_built "$sfvmake"
for tool in sha256sum xxhsum; do
  command -v "$tool" > /dev/null || { echo "$tool is missing" >&2; exit 2; }
done

echo "CPU:          $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //') ($(nproc) usable)"
echo "SHA-NI:       $(grep -qw sha_ni /proc/cpuinfo && echo yes || echo no)"
echo "Load before:  $(cut -d' ' -f1-3 /proc/loadavg)"

enter_work_dir make-digest
make_release
device=$(df --output=source . | tail -1)
disk=$(basename "$(readlink -f "/sys/class/block/$(basename "$device")")" 2> /dev/null || true)
rotational=$(cat "/sys/block/$disk/queue/rotational" 2> /dev/null || echo "?")
echo "Work folder:  $work on $device (rotational: $rotational)"

# The lists must be the reference tools' before they are timed.
"$sfvmake" -a sha256 ours.sha256 'release.r??' > /dev/null
sha256sum "${files[@]}" > theirs.sha256
cmp ours.sha256 theirs.sha256 || { echo "sfvmake -a sha256 differs from sha256sum" >&2; exit 1; }
"$sfvmake" -a xxh128 ours.xxh128 'release.r??' > /dev/null
xxhsum -H2 "${files[@]}" > theirs.xxh128 2> /dev/null
cmp ours.xxh128 theirs.xxh128 || { echo "sfvmake -a xxh128 differs from xxhsum -H2" >&2; exit 1; }

cat "${files[@]}" > /dev/null  # warm the page cache
cat "${files[@]}" > /dev/null

names=(cat "sfvmake -a sha256" "sha256sum" "sfvmake -a xxh128" "xxhsum -H2")
run() {
  case $1 in
    0) cat "${files[@]}" > /dev/null ;;
    1) "$sfvmake" -a sha256 ours.sha256 'release.r??' > /dev/null ;;
    2) sha256sum "${files[@]}" > theirs.sha256 ;;
    3) "$sfvmake" -a xxh128 ours.xxh128 'release.r??' > /dev/null ;;
    4) xxhsum -H2 "${files[@]}" > theirs.xxh128 2> /dev/null ;;
  esac
}

time_rounds

echo
echo "1 GiB release from the page cache, median of $rounds alternating rounds:"
median_table 18
m() { echo "${times[$1]}" | median; }
awk -v a="$(m 1)" -v b="$(m 2)" -v c="$(m 3)" -v d="$(m 4)" \
  'BEGIN { printf "\n  sfvmake -a sha256 / sha256sum  = %.2f   (target <= 0.35 with SHA-NI)\n", a / b;
           printf "  sfvmake -a xxh128 / xxhsum -H2 = %.2f\n", c / d }'
