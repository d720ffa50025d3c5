#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the tool suite again
# with the fast CRC kernels switched off, the tool suite under ThreadSanitizer,
# the fuzzers for a bounded time, and the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${ZELVO_FUZZ_SECONDS:-20}
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

"$root/scripts/setup.sh"

echo "== normal build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_WERROR=$werror >/dev/null
cmake --build "$root/build" -j"$jobs"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs"

echo "== tool suite with the fast CRC kernels switched off"
ZELVO_CRC_KERNEL=slice16 ctest --test-dir "$root/build" --output-on-failure -j"$jobs" -L "engine|sfv|check|tools"

echo "== check core and tool suite under ThreadSanitizer (sfvverify checks with one and with four threads)"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_TSAN=ON \
  -DZELVO_BUILD_DESK=OFF -DZELVO_BENCH=OFF -DZELVO_WERROR=$werror >/dev/null
cmake --build "$root/build-tsan" -j"$jobs" --target check_tests tool_tests
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} \
  ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" -L "check|tools"

echo "== fuzzers (${fuzz_seconds}s each)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVO_FUZZ=ON -DZELVO_BUILD_DESK=OFF -DZELVO_BENCH=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs" --target zelvo_fuzzers
"$root/fuzz/run_fuzzers.sh" "$root/build-fuzz" "$fuzz_seconds"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZELVO_SANITIZE=ON -DZELVO_BENCH=OFF \
  -DZELVO_WERROR=$werror >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp",print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1,halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" -LE e2e
