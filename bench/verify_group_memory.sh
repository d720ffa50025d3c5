#!/usr/bin/env bash
# Prints the peak resident memory of sfvverify for lists checked together,
# whatever they hold: an SFV and a SHA256SUMS of a million lines each (as
# arguments, and in one folder under -r), two lists of 5,000 lines with
# 60 kB names (300 MB each), one tree SFV at the top of 200,000 files under
# -r, and that SFV beside a SHA256SUMS of the same files (every file shared:
# each is read once, its CRC and SHA-256 held until its second line).
# Goals: under 64 MB, 100 MB and 32 MB for the first three.
#
# Usage: bench/verify_group_memory.sh <build-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

if [[ $# -ne 1 ]]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
sfvverify=$(realpath "$1")/tools/sfvverify
require_built "$sfvverify"
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

enter_work_dir group-memory
empty_sha=e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855
echo "Making the lists and 200,000 empty files in $work ..."
mkdir lines long tree
seq -f 'name%07g.r00 00000000' 1 1000000 | sed 's/$/\r/' > lines/lines.sfv
seq -f "$empty_sha  name%07g.r00" 1 1000000 > lines/SHA256SUMS
long=$(head -c 60000 /dev/zero | tr '\0' n)
seq -f "%04g$long 00000000" 1 5000 | sed 's/$/\r/' > long/long.sfv
seq -f "$empty_sha  %04g$long" 1 5000 > long/SHA256SUMS
for ((d = 0; d < 200; d++)); do
  printf -v folder 'tree/d%03d' "$d"
  mkdir "$folder"
  (cd "$folder" && seq -f 'f%04g' 1 1000 | xargs touch)
done
(cd tree && find . -type f -name "f*" | sed 's|^\./||' | sort | sed 's/$/ 00000000\r/' > all.sfv)
mkdir shared && ln -s ../tree/all.sfv shared/all.sfv
(cd tree && find . -type f -name 'f*' | sed 's|^\./||' | sort | sed "s/^/$empty_sha  /") \
  > shared/SHA256SUMS
ln -s ../tree/d000 shared/d000 # only the lists' folder is walked: the links lead to the files
for ((d = 1; d < 200; d++)); do printf -v folder 'd%03d' "$d"; ln -s "../tree/$folder" "shared/$folder"; done

peak_kib() {  # peak resident set of one run, in KiB
  /usr/bin/time -f '%M' -o rss.txt "$sfvverify" "$@" > run.txt || true
  tail -n 1 rss.txt
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores"
printf '%-58s %10s %8s\n' "sfvverify -q over" "peak RSS" "goal"
row() {  # what, goal in MB ("-" for none), arguments
  local what=$1 goal=$2
  shift 2
  local kib
  kib=$(peak_kib "$@")
  printf '%-58s %6.1f MB %8s\n' "$what" "$(awk -v k="$kib" 'BEGIN { print k * 1024 / 1e6 }')" \
    "$([[ $goal == - ]] && echo - || echo "< $goal MB")"
}
row "nothing (--version)" - --version
row "1M-line SFV alone" - -q lines/lines.sfv
row "1M-line SFV and 1M-line SHA256SUMS as arguments" 64 -q lines/lines.sfv lines/SHA256SUMS
row "the same in one folder under -r" 64 -rq lines
row "two lists of 5,000 lines with 60 kB names" 100 -q long/long.sfv long/SHA256SUMS
row "the same in one folder under -r" 100 -rq long
row "-r over a tree SFV of 200,000 files" 32 -rq tree
row "that SFV and a SHA256SUMS of the same files (all shared)" - -rq shared
