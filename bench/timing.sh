# Shared by the benchmark scripts: the median of blank-separated seconds, and
# the wall time of a command in seconds.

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
