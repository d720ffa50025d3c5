#!/bin/bash
# The check modes of the real window beside sfvverify, in the same run, from
# the page cache: each round starts `sfvdesk --check LIST` under Xvfb and times
# the run from its start to its end as the window reports them on the session
# bus (the launcher's progress: shown when the run begins, hidden when it
# ends), then times `sfvverify LIST` (rounds alternate). Every round of the
# window must read its files once: its process has read at least their bytes
# and less than 1.1 times as much. On every core, then on two (taskset -c 0,1).
#
#   SHA256SUMS of 16 x 64 MiB         goal: window <= 1.3 x sfvverify + 0.05 s
#   the SFV of the same 16 x 64 MiB   goal: window <= 1.1 x sfvverify + 0.05 s
#   .md5 of 64 x 64 MiB (4 GiB)       goal: window <= 1.3 x sfvverify + 0.05 s
#
# Usage: desk_check_core_window_bench.sh <build-dir> [rounds] [folder]
#   folder: where the files are made (default /var/tmp; 5 GiB). Needs Xvfb,
#   dbus-run-session, dbus-monitor, stdbuf, sha256sum and md5sum; runs itself
#   on a bus of its own. ZELVO_BENCH_CORES="all 2" (the default) says which
#   core sets to run on.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/desk_check_rounds.sh"
on_own_bus "$@"
source "$(dirname "${BASH_SOURCE[0]}")/timing.sh"

base=${3:-/var/tmp}
bench_args "${@:1:2}"
desk=$build/desk/sfvdesk
require_built "$desk" "$sfvverify" "$sfvmake"
for tool in Xvfb dbus-monitor stdbuf sha256sum md5sum taskset; do
  command -v "$tool" > /dev/null || { echo "no $tool" >&2; exit 2; }
done

work=$(mktemp -d "$base/zelvo-desk-check-core-XXXXXX")
pids=()
trap 'kill "${pids[@]}" 2> /dev/null || true; rm -rf "$work"' EXIT
cd "$work"

echo "Making the files in $work ..."
mkdir r16 r4g
for i in $(seq 0 15); do head -c 64M /dev/urandom > "$(printf 'r16/rel.r%02d' "$i")"; done
for copy in 0 1 2 3; do
  for part in r16/rel.r*; do cp "$part" "r4g/rel$copy.${part##*.}"; done
done
(cd r16 && sha256sum rel.r?? > SHA256SUMS && "$sfvmake" rel.sfv 'rel.r??' > /dev/null)
(cd r4g && md5sum rel?.r?? > rel.md5)
cat r16/rel.r?? r4g/rel?.r?? > /dev/null  # warm

start_xvfb
stdbuf -oL dbus-monitor "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'" \
  > bus.log &
pids+=($!)
sleep 0.5

verify_round() {
  local cores=$1 list=$2
  if [[ $cores == all ]]; then
    seconds_of "$sfvverify" "$list"
  else
    seconds_of taskset -c "$cores" "$sfvverify" "$list"
  fi
}

echo "CPU: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores;" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg); $rounds rounds, medians"
r16_bytes=$((16 << 26))
r4g_bytes=$((64 << 26))
for cores_set in ${ZELVO_BENCH_CORES:-all 2}; do
  cores=all
  [[ $cores_set == 2 ]] && cores=0,1
  echo "== cores: ${cores/all/every core}"
  printf "  %-34s %9s %11s %7s %12s\n" "run" "window s" "sfvverify s" "ratio" "goal s"
  for run in "SHA256SUMS of 16 x 64 MiB|$work/r16/SHA256SUMS|$r16_bytes|1.3" \
    "SFV of 16 x 64 MiB|$work/r16/rel.sfv|$r16_bytes|1.1" \
    ".md5 of 64 x 64 MiB (4 GiB)|$work/r4g/rel.md5|$r4g_bytes|1.3"; do
    IFS='|' read -r name list bytes factor <<< "$run"
    desk_times="" verify_times=""
    for _ in $(seq "$rounds"); do
      desk_times+=" $(desk_round "$cores" "$list" "$bytes")"
      verify_times+=" $(verify_round "$cores" "$list")"
    done
    d=$(echo "$desk_times" | median)
    v=$(echo "$verify_times" | median)
    awk -v n="$name" -v d="$d" -v v="$v" -v f="$factor" 'BEGIN {
      goal = f * v + 0.05
      printf "  %-34s %9.3f %11.3f %7.2f %6.3f %s\n", n, d, v, d / v, goal, d <= goal ? "met" : "MISSED"
    }'
  done
done
