#!/usr/bin/env bash
# Builds the Debian packages of one commit twice, in two folders of different
# names (the first with its build folder inside the source, the second beside
# it), and compares the .deb files byte for byte. Where blhc is installed, it
# checks the first build's log for missing hardening flags.
#
# Usage: scripts/reproducible_build.sh [commit]      (default: HEAD)
# ZELVO_JOBS sets the build's parallel jobs (default: nproc). The folders are
# kept when the packages differ, so diffoscope can be run on them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
jobs=${ZELVO_JOBS:-$(nproc)}
work=$(mktemp -d /tmp/zelvo-reproducible.XXXXXX)

build() {
  local source=$1 binary=$2 log=$3
  git clone -q --no-checkout --shared "$root" "$source"
  git -C "$source" checkout -q --detach "$commit"
  # blhc reads a log from the line where dpkg-buildpackage names the architecture.
  echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)" >"$log"
  cmake -S "$source" -B "$binary" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVO_BUILD_DESK=ON \
    -DZELVO_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >>"$log" 2>&1
  # Only what the packages hold, with the full command lines for blhc.
  cmake --build "$binary" -j"$jobs" --target sfvmake sfvverify sfvdesk zelvo_doc -- VERBOSE=1 \
    >>"$log" 2>&1 || { tail -30 "$log"; return 1; }
  (cd "$binary" && cpack -G DEB >>"$log" 2>&1) || { tail -30 "$log"; return 1; }
}

echo "== commit $commit, first build in $work/one"
build "$work/one/zelvo" "$work/one/zelvo/build" "$work/one.log"
echo "== second build in $work/second-place"
build "$work/second-place/src" "$work/second-place/objects" "$work/second.log"

status=0
for first in "$work"/one/zelvo/build/*.deb; do
  name=$(basename "$first")
  second=$work/second-place/objects/$name
  sha256sum "$first" "$second" | sed "s|$work/||"
  if ! cmp -s "$first" "$second"; then
    echo "DIFFERENT: $name"
    status=1
  fi
done
[[ $(find "$work/one/zelvo/build" -maxdepth 1 -name '*.deb' | wc -l) -eq 2 ]] ||
  { echo "expected two packages"; status=1; }

if command -v blhc >/dev/null; then
  echo "== blhc on the first build's log"
  # --all: the programs are linked as PIE with -z now.
  report=$(blhc --all "$work/one.log" 2>&1) || true
  if [[ -n "$report" ]]; then
    echo "$report"
    status=1
  fi
fi

if ((status == 0)); then
  echo "REPRODUCIBLE"
  rm -rf "$work"
else
  echo "kept: $work (diffoscope <first.deb> <second.deb> shows the difference)"
fi
exit "$status"
