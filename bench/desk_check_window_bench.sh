#!/bin/bash
# The check-release run of a digest list through the real window under Xvfb
# next to `sha256sum -c`: the warm 1 GiB release of 16 x 64 MiB listed in a
# SHA256SUMS that sha256sum wrote. Each round starts `sfvdesk --check
# SHA256SUMS` and times the run from its start to its end as the window reports
# them on the session bus (the launcher's progress: shown when the run begins,
# hidden when it ends), then times `sha256sum -c SHA256SUMS` (rounds
# alternate). Every round of the window must read the release once: its
# process has read at least 1 GiB and less than 1.1 GiB. Prints the medians
# and the ratio.
#
# Usage: desk_check_window_bench.sh <build-dir> [rounds]
# (needs Xvfb, dbus-run-session and dbus-monitor; runs itself on a bus of its own)
set -euo pipefail
if [[ -z ${ZELVO_BENCH_OWN_BUS:-} ]]; then
  command -v dbus-run-session > /dev/null || { echo "no dbus-run-session" >&2; exit 2; }
  exec env ZELVO_BENCH_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

bench_args "$@"
desk=$build/desk/sfvdesk
require_built "$desk"
for tool in Xvfb dbus-monitor stdbuf sha256sum; do
  command -v "$tool" > /dev/null || { echo "no $tool" >&2; exit 2; }
done

enter_work_dir check-window
pids=()
trap 'kill "${pids[@]}" 2> /dev/null || true; rm -rf "$work"' EXIT
make_release
sha256sum "${files[@]}" > SHA256SUMS
cat "${files[@]}" > /dev/null  # warm
release_bytes=$(cat "${files[@]}" | wc -c)

start_xvfb

# The launcher's updates as the bus carries them (line-buffered, so each one is
# in the file once it is sent).
stdbuf -oL dbus-monitor "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'" \
  > bus.log &
pids+=($!)
sleep 0.5

# The launcher's progress from update `1 + $1` on, as "<time> <visible>" lines.
progress_since() {
  awk -v from="$1" '/^signal time=/ { split($2, t, "="); at = t[2] }
    /"progress-visible"/ { getline; if (++n > from) print at, $NF }' bus.log
}

# One round of the window: prints the seconds from the run's start to its end.
desk_round() {
  local before
  before=$(progress_since 0 | wc -l)
  "$desk" --check "$work/SHA256SUMS" > desk.log 2>&1 &
  local pid=$!
  pids+=("$pid")
  local span=""
  for _ in $(seq 12000); do
    span=$(progress_since "$before" |
      awk '$2 == "true" && !s { s = $1 } $2 == "false" && s { printf "%.6f", $1 - s; exit }')
    [[ -n $span ]] && break
    sleep 0.01
  done
  if [[ -z $span ]]; then
    echo "the run did not end; the window said:" >&2
    cat desk.log bus.log >&2
    exit 1
  fi
  local read
  read=$(awk '/^rchar:/ { print $2 }' "/proc/$pid/io")
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  if ((read < release_bytes || read * 10 >= release_bytes * 11)); then
    echo "the window read $read bytes of a release of $release_bytes" >&2
    exit 1
  fi
  echo "$span"
}

desk_times=""
sum_times=""
for round in $(seq "$rounds"); do
  desk_times+=" $(desk_round)"
  sum_times+=" $(seconds_of sha256sum -c --quiet SHA256SUMS)"
  echo "round $round: window $(echo "$desk_times" | awk '{print $NF}') s," \
    "sha256sum -c $(echo "$sum_times" | awk '{print $NF}') s"
done
desk_median=$(echo "$desk_times" | median)
sum_median=$(echo "$sum_times" | median)
awk -v d="$desk_median" -v s="$sum_median" 'BEGIN {
  printf "check-release of SHA256SUMS, warm 1 GiB of 16 x 64 MiB, medians: window %.3f s,", d
  printf " sha256sum -c %.3f s, window / sha256sum -c %.2f\n", s, d / s
}'
