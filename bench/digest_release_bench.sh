#!/usr/bin/env bash
# Times checking a 1 GiB release (16 files of 64 MiB) from the page cache
# through its digest files: sfvverify on rel.sha256, rel.md5 and rel.xxh128
# next to sha256sum -c, md5sum -c, cat, and openssl dgst -sha256 (one process,
# one core), and sfvverify on the SFV and the SHA-256 list at once (the CRC
# rides along in the same read), in alternating rounds; prints each median
# and the ratios. A file that needs a digest is read in order by one thread,
# so with more cores than files, or a number of files that is no multiple of
# the cores, some cores idle: -j 2 shows the speed per core.
#
# Usage: bench/digest_release_bench.sh <build-dir> [rounds]
#   <build-dir>/tools/sfvverify and <build-dir>/tools/sfvmake must exist. Run
#   it where the default reads with every core (TMPDIR=/dev/shm on a machine
#   whose disk reports itself rotational).
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/timing.sh"

bench_args "$@"
require_built "$sfvverify" "$sfvmake"
for tool in sha256sum md5sum xxhsum openssl; do
  command -v "$tool" > /dev/null || { echo "$tool is missing" >&2; exit 2; }
done

enter_work_dir digest-release

make_release
sha256sum "${files[@]}" > rel.sha256
md5sum "${files[@]}" > rel.md5
xxhsum -H2 "${files[@]}" > rel.xxh128
"$sfvmake" rel.sfv 'release.r??' > /dev/null

# Every checker must accept the release before it is timed.
for list in rel.sha256 rel.md5 rel.xxh128 rel.sfv; do
  "$sfvverify" "$list" > verify.log || { cat verify.log; echo "sfvverify $list failed" >&2; exit 1; }
done
sha256sum --quiet -c rel.sha256
md5sum --quiet -c rel.md5

cat "${files[@]}" > /dev/null  # warm the page cache
cat "${files[@]}" > /dev/null

names=("cat" "sfvverify rel.sha256" "sha256sum -c" "openssl dgst -sha256" "sfvverify rel.md5"
  "md5sum -c" "sfvverify rel.xxh128" "sfvverify rel.sfv rel.sha256" "sfvverify -j 2 rel.sha256"
  "2 cores, no SHA-NI: sfvverify" "2 cores: sha256sum -c")
# A CPU without SHA-NI on two cores: OpenSSL is told to leave the SHA
# extensions alone (OPENSSL_ia32cap masks CPUID leaf 7's EBX bit 29), and
# both programs run on two CPUs.
two_cores=(taskset -c 0,1)
run() {
  case $1 in
    0) cat "${files[@]}" > /dev/null ;;
    1) "$sfvverify" rel.sha256 > /dev/null ;;
    2) sha256sum -c rel.sha256 > /dev/null ;;
    3) openssl dgst -sha256 "${files[@]}" > /dev/null ;;
    4) "$sfvverify" rel.md5 > /dev/null ;;
    5) md5sum -c rel.md5 > /dev/null ;;
    6) "$sfvverify" rel.xxh128 > /dev/null ;;
    7) "$sfvverify" rel.sfv rel.sha256 > /dev/null ;;
    8) "$sfvverify" -j 2 rel.sha256 > /dev/null ;;
    9) OPENSSL_ia32cap=":~0x20000000" "${two_cores[@]}" "$sfvverify" rel.sha256 > /dev/null ;;
    10) "${two_cores[@]}" sha256sum -c rel.sha256 > /dev/null ;;
  esac
}

time_rounds

echo
echo "1 GiB release from the page cache, median of $rounds alternating rounds, $(nproc) cores:"
median_table 30
m() { echo "${times[$1]}" | median; }
awk -v cat="$(m 0)" -v sha="$(m 1)" -v shasum="$(m 2)" -v ossl="$(m 3)" -v md5="$(m 4)" \
  -v md5sum="$(m 5)" -v xxh="$(m 6)" -v both="$(m 7)" -v two="$(m 8)" -v cores="$(nproc)" \
  -v plain="$(m 9)" -v plainsum="$(m 10)" 'BEGIN {
    printf "\n  sfvverify rel.sha256 / sha256sum -c            = %.3f   (target <= 0.35 with SHA-NI)\n", sha / shasum;
    printf "  sfvverify rel.sha256 / (openssl dgst / cores)  = %.2f    (target <= 1.1)\n", sha / (ossl / cores);
    printf "  sfvverify -j 2 rel.sha256 / (openssl dgst / 2) = %.2f    (each file on one core)\n", two / (ossl / 2);
    printf "  without SHA-NI, 2 cores: / sha256sum -c       = %.3f   (target <= 0.6)\n", plain / plainsum;
    printf "  sfvverify rel.md5 / md5sum -c                  = %.3f   (target <= 0.7)\n", md5 / md5sum;
    printf "  sfvverify rel.xxh128 / cat                     = %.2f    (target <= 1.3)\n", xxh / cat;
    printf "  sfvverify rel.sfv rel.sha256 / rel.sha256      = %.2f    (target <= 1.1)\n", both / sha }'
