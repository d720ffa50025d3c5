#!/bin/bash
# The create run through the real window under Xvfb next to sfvmake in the same
# folder: 10,000 files of 512 bytes, given to `sfvdesk --create`; each round
# times from the click on "Create SFV file now!" until the "Progress
# information" box shows, then `sfvmake x.sfv '*'` in that folder (rounds
# alternate). Prints the medians, the ratio and the goal (3x sfvmake + 0.5 s).
#
# Usage: desk_create_window_bench.sh <build-dir> [rounds]   (needs Xvfb and xdotool)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

bench_args "$@"
desk=$build/desk/sfvdesk
require_built "$desk" "$sfvmake"
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "no $tool" >&2; exit 2; }
done

enter_work_dir create-window
pids=()
trap 'kill "${pids[@]}" 2> /dev/null || true; rm -rf "$work"' EXIT
mkdir Files
for i in $(seq -w 0 9999); do head -c 512 /dev/urandom > "Files/f$i.bin"; done

start_xvfb

# Prints the id of the first visible window whose title matches, polling every 10 ms.
wait_window() {
  local id
  for _ in $(seq 6000); do
    id=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1) || true
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.01
  done
  echo "no window titled $1" >&2
  exit 1
}

# Presses the key in the window whose title matches and waits until it is gone.
answer() {
  local id
  id=$(wait_window "$1")
  sleep 0.3
  xdotool windowactivate --sync "$id" 2> /dev/null || xdotool windowfocus --sync "$id" || true
  xdotool key "$2"
  while xdotool search --onlyvisible --name "$1" > /dev/null 2>&1; do sleep 0.05; done
}

# One round of the window: starts it on the folder, answers the question on files
# outside a set, clicks the button and prints the seconds until the box shows.
desk_round() {
  rm -f Files/Files.sfv
  "$desk" --create Files > desk.log 2>&1 &
  local pid=$!
  pids+=("$pid")
  local window
  window=$(wait_window '^Zelvo v1\.2$')
  answer '^Create SFV File$' y  # "Yes": add the files outside a set
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove "$((X + 92))" "$((Y + 372))"
  sleep 1
  local start=$EPOCHREALTIME
  xdotool click 1
  wait_window '^Progress information$' > /dev/null
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }'
  answer '^Progress information$' Return
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  [[ -s Files/Files.sfv ]] || { echo "no SFV file was written" >&2; exit 1; }
}

desk_times=""
make_times=""
for round in $(seq "$rounds"); do
  desk_times+=" $(desk_round)"
  make_times+=" $(cd Files && rm -f x.sfv && seconds_of "$sfvmake" x.sfv '*')"
  echo "round $round: window $(echo "$desk_times" | awk '{print $NF}') s," \
    "sfvmake $(echo "$make_times" | awk '{print $NF}') s"
done
desk_median=$(echo "$desk_times" | median)
make_median=$(echo "$make_times" | median)
awk -v d="$desk_median" -v m="$make_median" 'BEGIN {
  printf "create, 10000 files of 512 bytes, medians: window %.3f s, sfvmake %.3f s, %.1fx;", d, m, d / m
  printf " goal at most %.3f s (3x sfvmake + 0.5 s): %s\n", 3 * m + 0.5, d <= 3 * m + 0.5 ? "met" : "missed"
}'
