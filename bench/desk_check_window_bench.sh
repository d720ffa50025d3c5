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
source "$(dirname "${BASH_SOURCE[0]}")/desk_check_rounds.sh"
on_own_bus "$@"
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

desk_times=""
sum_times=""
for round in $(seq "$rounds"); do
  desk_times+=" $(desk_round all "$work/SHA256SUMS" "$release_bytes")"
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
