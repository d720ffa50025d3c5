#!/usr/bin/env bash
# Times checking a 1 GiB release (16 files of 64 MiB) from the page cache
# through a BLAKE3 list (B3SUMS, as b3sum writes it) and a SHA3-256 list (as
# rhash --sha3-256 writes it): sfvverify next to b3sum --check and rhash -c,
# in alternating rounds; then one file of 1 GiB through B3SUMS, which b3sum
# splits across every core and sfvverify reads on one (the BLAKE3 C library
# of Debian 12 has no threads of its own): reported as measured, no target.
# Prints each median and the ratios, with the CPU and its cores.
#
# Usage: bench/blake3_release_bench.sh <build-dir> [rounds]
#   <build-dir>/tools/sfvverify must exist; b3sum (Debian package b3sum) and
#   rhash too. Run it where the default reads with every core (TMPDIR=/dev/shm
#   on a machine whose disk reports itself rotational).
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/timing.sh"

bench_args "$@"
require_built "$sfvverify"
for tool in b3sum rhash; do
  command -v "$tool" > /dev/null || { echo "$tool is missing" >&2; exit 2; }
done

enter_work_dir blake3-release

make_release
b3sum "${files[@]}" > B3SUMS
rhash --sha3-256 "${files[@]}" > rel.sha3-256
mkdir one
cat "${files[@]}" > one/big
(cd one && b3sum big > B3SUMS)

# Every checker must accept the lists before they are timed.
for list in B3SUMS rel.sha3-256 one/B3SUMS; do
  "$sfvverify" "$list" > verify.log || { cat verify.log; echo "sfvverify $list failed" >&2; exit 1; }
done
b3sum --check --quiet B3SUMS
rhash --skip-ok -c rel.sha3-256 > /dev/null

cat "${files[@]}" > /dev/null  # warm the page cache
cat "${files[@]}" one/big > /dev/null

names=("cat" "sfvverify B3SUMS" "b3sum --check B3SUMS" "sfvverify rel.sha3-256"
  "rhash -c rel.sha3-256" "1 file of 1 GiB: sfvverify" "1 file of 1 GiB: b3sum --check")
run() {
  case $1 in
    0) cat "${files[@]}" > /dev/null ;;
    1) "$sfvverify" B3SUMS > /dev/null ;;
    2) b3sum --check B3SUMS > /dev/null ;;
    3) "$sfvverify" rel.sha3-256 > /dev/null ;;
    4) rhash -c rel.sha3-256 > /dev/null ;;
    5) "$sfvverify" one/B3SUMS > /dev/null ;;
    6) (cd one && b3sum --check B3SUMS > /dev/null) ;;
  esac
}

time_rounds

echo
echo "1 GiB release from the page cache, median of $rounds alternating rounds,"
echo "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores:"
median_table 34
m() { echo "${times[$1]}" | median; }
awk -v b3="$(m 1)" -v b3sum="$(m 2)" -v sha3="$(m 3)" -v rhash="$(m 4)" -v one="$(m 5)" \
  -v onesum="$(m 6)" 'BEGIN {
    printf "\n  sfvverify B3SUMS / b3sum --check             = %.3f   (target <= 1.0)\n", b3 / b3sum;
    printf "  sfvverify rel.sha3-256 / rhash -c            = %.3f\n", sha3 / rhash;
    printf "  1 file of 1 GiB: sfvverify / b3sum --check   = %.2f    (no target: b3sum splits the file)\n", one / onesum }'
