#!/usr/bin/env bash
# Runs every fuzzer for a bounded time on a copy of its seed corpus.
# Usage: fuzz/run_fuzzers.sh <build-dir> <seconds>
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: $0 <build-dir> <seconds>" >&2
  exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for fuzzer in line_reader_fuzzer repair_fuzzer digest_lines_fuzzer; do
  binary="$build/fuzz/$fuzzer"
  if [[ ! -x "$binary" ]]; then
    echo "$fuzzer: not built in $build" >&2
    failed=1
    continue
  fi
  corpus="$work/$fuzzer-corpus"
  artifacts="$work/$fuzzer-artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp -r "$here/corpus/$fuzzer/." "$corpus/"
  log="$work/$fuzzer.log"
  status=0
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  crashes=$(find "$artifacts" -type f | wc -l)
  echo "$fuzzer: ${executions:-?} executions, $crashes crashes, exit status $status"
  if [[ $status -ne 0 || $crashes -ne 0 ]]; then
    failed=1
    tail -n 40 "$log"
    for artifact in "$artifacts"/*; do
      [[ -f "$artifact" ]] && echo "artifact: $(basename "$artifact"): $(od -An -c "$artifact" | head -n 4)"
    done
  fi
done
exit $failed
