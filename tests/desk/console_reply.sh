#!/bin/bash
# "sfvdesk --help" and "--version" answer without a display and exit 0.
# Usage: console_reply.sh <sfvdesk>
set -u
program=$1
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fail() {
  echo "FAIL: $*"
  exit 1
}
out=$("$program" --version 2>&1) || fail "--version exits $?: $out"
[[ $out == "Zelvo v1.2" ]] || fail "--version prints: $out"
out=$("$program" --help 2>&1) || fail "--help exits $?: $out"
[[ $out == "Usage: sfvdesk [FILE | /reg | /unreg]"* ]] || fail "--help prints: $out"
grep -q -- '--version' <<<"$out" || fail "--help does not name --version"
echo PASS
