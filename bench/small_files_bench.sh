#!/usr/bin/env bash
# Many small files from the page cache, next to the peers cksfv and rhash, in
# alternating rounds; prints the medians, their ratios, the system calls per
# file and the load average. Output of every program goes to a file.
#
#   1. 20,000 files of 1-4 KB with one SFV, in a folder on disk and in /dev/shm:
#      sfvverify all.sfv (default, -j 1, -j 2), cksfv -q -f all.sfv,
#      rhash -c all.sfv; sfvmake x.sfv '*' next to cksfv *.
#   2. One SFV of a million lines naming 1,000 files of 4 KB a thousand times
#      each: sfvverify big.sfv next to cksfv -q -f big.sfv, with peak memory.
#   3. 200 folders of 100 small files: sfvverify -r and sfvmake -r, default
#      and -j 1 (sfvmake has no -j: its default only).
#   4. A warm 1 GiB file and a warm release of 16 x 64 MiB on disk, default
#      options, next to cat.
# ZELVO_BENCH_COLD=1 (as root): also the 20,000 files on disk and the 1 GiB
# file from a dropped page cache, default options next to -j 1.
#
# The machine may be shared: only the ratios of one run mean something.
# ZELVO_BENCH_PARTS picks parts: "small shm million tree large" (all, default).
#
# Usage: bench/small_files_bench.sh <build-dir> [rounds] [disk-folder]
#   disk-folder: where the on-disk copy is made (default /var/tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/timing.sh"

disk_base=${3:-/var/tmp}
bench_args "${@:1:2}"
require_built "$sfvverify" "$sfvmake"
for peer in cksfv rhash strace; do
  command -v "$peer" > /dev/null || { echo "needs $peer" >&2; exit 2; }
done

folders=()
trap 'rm -rf "${folders[@]}"' EXIT
new_folder() {  # <base> <name>: a new folder, removed at exit, made current
  local folder
  folder=$(mktemp -d "$1/zelvo-$2-XXXXXX")
  folders+=("$folder")
  cd "$folder"
}

# Usage: seconds_to_file command args...   (output to out.txt; prints seconds)
seconds_to_file() {
  local start=$EPOCHREALTIME
  "$@" > out.txt || true
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

make_small_files() {  # 20,000 files of 1-4 KB and all.sfv
  python3 - << 'EOF'
import os, random
random.seed(20000)
for i in range(20000):
    with open('f%05d.dat' % i, 'wb') as f:
        f.write(os.urandom(random.randint(1024, 4096)))
EOF
  cksfv -- *.dat > all.sfv 2> /dev/null
}

# Runs the commands named in `labels` (run_case <k> runs the k-th) in
# alternating rounds and prints seconds and the ratio to the first.
declare -a medians
time_rounds() {
  local -a times=()
  local round k
  for ((round = 1; round <= rounds; round++)); do
    for ((k = 0; k < ${#labels[@]}; k++)); do times[k]+="$(run_case "$k") "; done
  done
  medians=()
  for ((k = 0; k < ${#labels[@]}; k++)); do medians[k]=$(echo "${times[k]}" | median); done
  for ((k = 0; k < ${#labels[@]}; k++)); do
    awk -v n="${labels[k]}" -v m="${medians[k]}" -v c="${medians[0]}" \
      'BEGIN { printf "  %-30s %8.3f s %7.2f x %s\n", n, m, m / c, "first" }' |
      sed "s/first\$/${labels[0]//\//\\/}/"
  done
}

ratio() {  # <label> <k> <of k> <target>
  awk -v n="$1" -v a="${medians[$2]}" -v b="${medians[$3]}" -v t="$4" \
    'BEGIN { printf "  %-44s = %.2f   (target %s)\n", n, a / b, t }'
}

# System calls of one run per file, without the writes, counted from the
# trace: strace -c leaves out the calls it has no name for (strace 6.1:
# cachestat); a call another thread interrupted goes on in a "resumed" line,
# counted once. Then the write calls of a run without a tracer (the kernel's
# count in /proc/PID/io): under strace the run is slow enough for the output's
# 50 ms timer to cut its blocks short.
calls_per_file() {  # <files> command args...
  local files=$1
  shift
  strace -f -qq -o calls.txt "$@" > out.txt || true
  awk -v files="$files" '/resumed>/ || /^[0-9]+ +(\+\+\+|---)/ { next }
    { name = $2; sub(/\(.*/, "", name); if (name != "write") n++ }
    END { printf "%.2f", n / files }' calls.txt
  rm -f calls.txt
  python3 - "$@" << 'EOF'
import os, subprocess, sys
with open('out.txt', 'wb') as out:
    child = subprocess.Popen(sys.argv[1:], stdout=out)
    os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)  # exited, not yet reaped
    with open('/proc/%d/io' % child.pid) as io:
        counts = dict(line.split(': ') for line in io.read().splitlines())
    child.wait()
print(', %s write calls for %d bytes of output' % (counts['syscw'], os.path.getsize('out.txt')),
      end='')
EOF
}

# With ZELVO_BENCH_COLD=1, as root: sfvverify on a dropped page cache, default
# options next to -j 1 in alternating rounds (what today's one reader does).
cold_rounds() {  # <what> <sfv>
  [[ ${ZELVO_BENCH_COLD:-0} == 1 && $(id -u) == 0 ]] || return 0
  local round default="" one=""
  for ((round = 1; round <= rounds; round++)); do
    sync
    echo 1 > /proc/sys/vm/drop_caches
    default+="$(seconds_to_file "$sfvverify" "$2") "
    sync
    echo 1 > /proc/sys/vm/drop_caches
    one+="$(seconds_to_file "$sfvverify" -j 1 "$2") "
  done
  awk -v n="$1" -v a="$(echo "$default" | median)" -v b="$(echo "$one" | median)" 'BEGIN {
    printf "  cold %s: default %.3f s, -j 1 %.3f s, ratio %.2f (target <= 1.0)\n", n, a, b, a / b }'
  echo "    default: $default"
  echo "    -j 1:    $one"
}

small_files_in() {  # <base> <where>
  new_folder "$1" small
  echo
  echo "20,000 files of 1-4 KB in $2 ($PWD), median of $rounds rounds:"
  make_small_files
  cat -- *.dat > /dev/null
  "$sfvverify" all.sfv > out.txt || { tail -3 out.txt; echo "sfvverify failed" >&2; exit 1; }
  cmp <("$sfvverify" -j 1 all.sfv) <("$sfvverify" -j 2 all.sfv) ||
    { echo "-j 1 and -j 2 print different output" >&2; exit 1; }
  labels=("cksfv -q -f all.sfv" "rhash -c all.sfv" "sfvverify all.sfv" "sfvverify -j 1 all.sfv"
    "sfvverify -j 2 all.sfv")
  run_case() {
    case $1 in
      0) seconds_to_file cksfv -q -f all.sfv ;;
      1) seconds_to_file rhash -c all.sfv ;;
      2) seconds_to_file "$sfvverify" all.sfv ;;
      3) seconds_to_file "$sfvverify" -j 1 all.sfv ;;
      4) seconds_to_file "$sfvverify" -j 2 all.sfv ;;
    esac
  }
  time_rounds
  ratio "sfvverify / cksfv" 2 0 "<= 0.8"
  ratio "sfvverify / rhash" 2 1 "<= 0.6"
  ratio "sfvverify -j 2 / -j 1" 4 3 "<= 1.05"
  ratio "sfvverify (default) / -j 1" 2 3 "<= 1.0"

  labels=("cksfv * > file" "sfvmake x.sfv '*'")
  run_case() {
    case $1 in
      0) seconds_to_file cksfv -- *.dat ;;
      1) seconds_to_file "$sfvmake" x.sfv '*.dat' ;;
    esac
  }
  time_rounds
  ratio "sfvmake / cksfv" 1 0 "<= 0.8"
  echo "  system calls per file, writes left out (target <= 5), and the writes:"
  echo "    sfvverify all.sfv      $(calls_per_file 20000 "$sfvverify" all.sfv)"
  echo "    sfvverify -j 2 all.sfv $(calls_per_file 20000 "$sfvverify" -j 2 all.sfv)"
  rm -f x.sfv
  echo "    sfvmake x.sfv '*.dat'  $(calls_per_file 20000 "$sfvmake" x.sfv '*.dat')"
  echo "    cksfv -q -f all.sfv    $(calls_per_file 20000 cksfv -q -f all.sfv)"
  [[ $1 == /dev/shm ]] || cold_rounds "20,000 files" all.sfv
}

million_lines() {
  new_folder "$disk_base" million
  echo
  echo "One SFV of 1,000,000 lines over 1,000 files of 4 KB ($PWD), median of $rounds rounds:"
  python3 - << 'EOF'
import os, zlib
lines = []
for i in range(1000):
    data = os.urandom(4096)
    name = 'g%04d.bin' % i
    open(name, 'wb').write(data)
    lines.append('%s %08X\n' % (name, zlib.crc32(data)))
with open('big.sfv', 'w') as f:
    for _ in range(1000):
        f.writelines(lines)
EOF
  cat -- *.bin > /dev/null
  labels=("cksfv -q -f big.sfv" "sfvverify big.sfv")
  run_case() {
    case $1 in
      0) seconds_to_file cksfv -q -f big.sfv ;;
      1) seconds_to_file "$sfvverify" big.sfv ;;
    esac
  }
  time_rounds
  ratio "sfvverify / cksfv" 1 0 "<= 1.0"
  if [[ -x /usr/bin/time ]]; then
    echo "  peak memory (KB): sfvverify $(/usr/bin/time -f %M "$sfvverify" big.sfv 2>&1 > out.txt)," \
      "cksfv $(/usr/bin/time -f %M cksfv -q -f big.sfv 2>&1 > out.txt)"
  fi
}

tree() {
  new_folder "$disk_base" tree
  echo
  echo "200 folders of 100 small files, one SFV each ($PWD), median of $rounds rounds:"
  local d f folder
  block=$(head -c 3000 /dev/urandom | base64 -w 0)
  for ((d = 0; d < 200; d++)); do
    printf -v folder 'album%03d' "$d"
    mkdir "$folder"
    for ((f = 0; f < 100; f++)); do
      printf '%s %d %d\n' "$block" "$d" "$f" > "$folder/$(printf 'track%03d.mp3' "$f")"
    done
    (cd "$folder" && "$sfvmake" "$folder.sfv" '*.mp3' > /dev/null)
  done
  cmp <("$sfvverify" -r -j 1 . | head -n -1) <("$sfvverify" -r -j 2 . | head -n -1) ||
    { echo "-r: -j 1 and -j 2 print different output" >&2; exit 1; }
  labels=("sfvverify -r -j 1 ." "sfvverify -r ." "sfvverify -r -j 2 ." "sfvmake -r all.sfv '*.mp3'")
  run_case() {
    case $1 in
      0) seconds_to_file "$sfvverify" -r -j 1 . ;;
      1) seconds_to_file "$sfvverify" -r . ;;
      2) seconds_to_file "$sfvverify" -r -j 2 . ;;
      3)
        seconds_to_file "$sfvmake" -r all.sfv '*.mp3'
        rm -f all.sfv  # not checked by the next round
        ;;
    esac
  }
  time_rounds
  ratio "sfvverify -r (default) / -j 1" 1 0 "<= 1.0"
  ratio "sfvverify -r -j 2 / -j 1" 2 0 "<= 1.05"
  echo "  system calls per file, writes left out, and the writes:"
  echo "    sfvverify -r .          $(calls_per_file 20000 "$sfvverify" -r .)"
  echo "    sfvmake -r all.sfv      $(calls_per_file 20000 "$sfvmake" -r all.sfv '*.mp3')"
}

# A warm 1 GiB file and a warm 1 GiB release of 16 x 64 MiB in a folder on
# disk, default options, next to cat (its output to /dev/null). With ZELVO_BENCH_COLD=1 (as root) also
# one cold read of the single file, default options next to -j 1.
large_files() {
  new_folder "$disk_base" large
  work=$PWD  # make_release says where
  echo
  echo "Large files from the page cache ($PWD, $(rotational_note)), median of $rounds rounds:"
  head -c 1G /dev/urandom > one.bin
  make_release
  "$sfvmake" one.sfv one.bin > /dev/null
  "$sfvmake" release.sfv 'release.r??' > /dev/null
  cat one.bin "${files[@]}" > /dev/null
  cat one.bin "${files[@]}" > /dev/null
  labels=("cat one.bin" "sfvverify one.sfv" "cat release" "sfvverify release.sfv")
  run_case() {
    case $1 in
      0) seconds_of cat one.bin ;;
      1) seconds_to_file "$sfvverify" one.sfv ;;
      2) seconds_of cat "${files[@]}" ;;
      3) seconds_to_file "$sfvverify" release.sfv ;;
    esac
  }
  time_rounds
  ratio "sfvverify one.sfv / cat" 1 0 "<= 1.05"
  ratio "sfvverify release.sfv / cat" 3 2 "<= 0.8"
  cold_rounds "1 GiB file" one.sfv
}

rotational_note() {
  local device
  device=$(stat -c '%Hd:%Ld' .)
  if [[ -r /sys/dev/block/$device/queue/rotational ]]; then
    echo "rotational=$(cat "/sys/dev/block/$device/queue/rotational")"
  else
    echo "no block device"
  fi
}

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-), $(nproc) cores"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
parts=${ZELVO_BENCH_PARTS:-small shm million tree large}
for part in $parts; do
  case $part in
    small) small_files_in "$disk_base" "a folder on disk" ;;
    shm) small_files_in /dev/shm "/dev/shm" ;;
    million) million_lines ;;
    tree) tree ;;
    large) large_files ;;
    *) echo "unknown part $part" >&2; exit 2 ;;
  esac
done
echo
echo "load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
