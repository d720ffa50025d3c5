#!/usr/bin/env bash
# Builds the suite and starts sfvdesk (arguments are passed on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)"
# Without a display Qt would abort with a platform-plugin message; say what to do instead.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "sfvdesk needs a display and none is set (DISPLAY, WAYLAND_DISPLAY): run 'xvfb-run ./scripts/run.sh', or use the console tools build/tools/sfvmake and build/tools/sfvverify." >&2
  exit 1
fi
exec "$root/build/desk/sfvdesk" "$@"
