#!/usr/bin/env bash
# Prints the peak resident memory of sfvverify -rq over trees of more and
# more folders of 5,000 empty files each, every folder's SFV listing one file
# that is missing, so that every folder is listed for the other-case lookup.
# The figure to watch: the peak does not grow with the number of folders, and
# 200 folders (a million files) stay under 8 MiB.
#
# Usage: bench/verify_tree_memory.sh <build-dir> [folders [files-per-folder]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

if [[ $# -lt 1 || $# -gt 3 ]]; then
  echo "usage: $0 <build-dir> [folders [files-per-folder]]" >&2
  exit 2
fi
sfvverify=$(realpath "$1")/tools/sfvverify
folders=${2:-200}
files=${3:-5000}
require_built "$sfvverify"
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

enter_work_dir tree-memory
echo "Making $folders folders of $files empty files in $work ..."
for ((d = 0; d < folders; d++)); do
  printf -v folder 'tree/album%04d' "$d"
  mkdir -p "$folder"
  (cd "$folder" && seq -f 'track%06g.mp3' 1 "$files" | xargs touch)
  { seq -f 'track%06g.mp3 00000000' 1 "$files"; echo 'missing.mp3 00000000'; } |
    sed 's/$/\r/' > "$folder/album.sfv"
done

peak_kib() {  # peak resident set of one run, in KiB
  /usr/bin/time -f '%M' -o rss.txt "$sfvverify" "$@" > run.txt || true
  tail -n 1 rss.txt
}

printf '%-40s %12s\n' "sfvverify -rq over" "peak RSS"
printf '%-40s %9d KiB\n' "nothing (--version)" "$(peak_kib --version)"
worst=0
previous=0
for count in 1 10 $((folders / 4)) "$folders"; do
  ((count > previous && count <= folders)) || continue
  previous=$count
  rm -rf part && mkdir part
  for ((d = 0; d < count; d++)); do
    printf -v folder 'album%04d' "$d"
    ln -s "../tree/$folder" "part/$folder"  # the walk takes links it is given only as roots
  done
  args=()
  for link in part/*; do args+=("$link/"); done
  kib=$(peak_kib -rq "${args[@]}")
  ((kib > worst)) && worst=$kib
  printf '%-40s %9d KiB\n' "$count folders, $((count * files)) files" "$kib"
done
tail -n 1 run.txt
awk -v kib="$worst" 'BEGIN { printf "largest peak: %d KiB (%.2f MiB); goal: under 8 MiB\n", kib, kib / 1024 }'
