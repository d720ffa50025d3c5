#!/usr/bin/env bash
# Prints the peak resident memory of sfvverify for inputs that once made it
# hold whole lines: a 1 GiB SFV file without any line end (NUL bytes), a
# 256 MiB one of printable text, a million short lines, and a plain release
# check, next to the program doing nothing (--version). The figure to watch:
# every run stays under 8 MiB, whatever the input's size.
#
# Usage: bench/verify_memory.sh <build-dir>
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
sfvverify=$(realpath "$1")/tools/sfvverify
[[ -x $sfvverify ]] || { echo "no $sfvverify: build the sfvverify target first" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

truncate -s 1G nul-1g.sfv                                   # no line end at all
(set +o pipefail; yes 'abcdefghijklmnop' | tr -d '\n' | head -c 256M > text-256m.sfv)
seq -f 'name%07g.r00 00000000' 1 1000000 | sed 's/$/\r/' > lines-1m.sfv
head -c 64M /dev/urandom > release.r00
printf 'release.r00 00000000\r\n' > release.sfv

peak_kib() {  # peak resident set of one run, in KiB
  /usr/bin/time -f '%M' -o rss.txt "$sfvverify" "$@" > /dev/null || true
  tail -n 1 rss.txt
}

printf '%-44s %10s\n' "input" "peak RSS"
worst=0
for input in "--version" nul-1g.sfv text-256m.sfv lines-1m.sfv release.sfv; do
  kib=$(peak_kib "$input")
  (( kib > worst )) && worst=$kib
  case $input in
    --version) what="nothing (--version)" ;;
    nul-1g.sfv) what="1 GiB without line ends" ;;
    text-256m.sfv) what="256 MiB of text without line ends" ;;
    lines-1m.sfv) what="1,000,000 entry lines (files missing)" ;;
    release.sfv) what="one 64 MiB listed file" ;;
  esac
  printf '%-44s %7d KiB\n' "$what" "$kib"
done
awk -v kib="$worst" 'BEGIN { printf "largest peak: %d KiB (%.2f MiB); goal: under 8 MiB\n", kib, kib / 1024 }'
