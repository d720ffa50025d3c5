# Shared by the benchmark scripts: their arguments, work folder and 1 GiB release,
# the median of blank-separated seconds, and the wall time of a command in seconds.

# Usage: echo "1.2 0.9 1.1" | median
median() {
  tr ' ' '\n' | grep . | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Usage: seconds_of command args...   (prints the seconds; output is discarded)
seconds_of() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
}

# Usage: bench_args "$@"   (the script's arguments: <build-dir> [rounds], 5 rounds by default)
# Sets build, rounds, sfvverify and sfvmake; prints the usage line and exits 2 otherwise.
bench_args() {
  if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 <build-dir> [rounds]" >&2
    exit 2
  fi
  build=$(realpath "$1")
  rounds=${2:-5}
  sfvverify=$build/tools/sfvverify
  sfvmake=$build/tools/sfvmake
}

# Usage: require_built program...   (exits 2 naming the first one not built)
require_built() {
  local program
  for program in "$@"; do
    [[ -x $program ]] || { echo "no $program: build the $(basename "$program") target first" >&2; exit 2; }
  done
}

# Usage: enter_work_dir <name>   (a new folder $work, removed at exit, made current)
enter_work_dir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-$1-XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
}

# Usage: start_xvfb   (in $work: an X server of its own for the real window,
# its id added to pids; DISPLAY and a private XDG_RUNTIME_DIR set, the
# offscreen platform unset)
start_xvfb() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5> display > xvfb.log 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -s display ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -n 1 display)"
  unset QT_QPA_PLATFORM
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Usage: make_release   (release.r00 .. release.r15 of 64 MiB random bytes each, listed in files)
make_release() {
  echo "Making the release in $work ..."
  files=()
  local i name
  for i in $(seq 0 15); do
    name=$(printf 'release.r%02d' "$i")
    head -c 64M /dev/urandom > "$name"
    files+=("$name")
  done
}

# Usage: time_rounds   (with names and a function run <k> that runs command k:
# rounds alternating rounds of every command; times[k] gathers its seconds)
time_rounds() {
  times=()
  local round k
  for ((round = 1; round <= rounds; round++)); do
    for ((k = 0; k < ${#names[@]}; k++)); do times[k]+="$(seconds_of run "$k") "; done
  done
}

# Usage: median_table <name width>   (a row a command of names: the median of its
# times, the GB/s of the 1 GiB release and the ratio to the first, cat; sets cat_median)
median_table() {
  local gib=1.073741824  # GB in 1 GiB
  local k m
  cat_median=$(echo "${times[0]}" | median)
  printf "  %-$1s %9s %8s %9s\n" "" "seconds" "GB/s" "x cat"
  for ((k = 0; k < ${#names[@]}; k++)); do
    m=$(echo "${times[k]}" | median)
    awk -v n="${names[k]}" -v m="$m" -v c="$cat_median" -v g="$gib" -v f="  %-$1s %9.3f %8.2f %9.2f\n" \
      'BEGIN { printf f, n, m, g / m, m / c }'
  done
}
