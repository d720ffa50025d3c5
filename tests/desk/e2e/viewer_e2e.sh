#!/usr/bin/env bash
# End-to-end run of the start-up argument: `sfvdesk release.sfv` shows the
# viewer (screenshot); "Perform SFV Check" leaves it for the check-release
# panel (screenshot; with --check-release the check must also run to 100%);
# "Exit" ends the program; after "/reg" in temporary XDG folders, `gio open
# release.sfv` starts sfvdesk with that file.
#
# Usage: viewer_e2e.sh <sfvdesk> <folder for the screenshots> [--check-release]
set -euo pipefail

desk=$(realpath "$1")
shots=$(realpath -m "$2")
expect_check=0
[[ "${3:-}" == "--check-release" ]] && expect_check=1

# ImageMagick itself, not a stand-in that may come first on the PATH.
import=/usr/bin/import
convert=/usr/bin/convert
for tool in Xvfb xdotool "$import" "$convert"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$shots"
work=$(mktemp -d)
pids=()
cleanup() {
  set +e
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [[ -s "$log" ]] && sed "s|^|  $(basename "$log"): |" "$log"; done
  exit 1
}

# A release and its SFV file (CRCs of "123456789" and "abc").
release=$work/release
mkdir -p "$release"
printf '123456789' >"$release/cd1.r00"
printf 'abc' >"$release/cd1.rar"
printf '; made for the viewer test\r\ncd1.r00 CBF43926\r\ncd1.rar 352441C2\r\n' >"$release/release.sfv"

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

shot() { "$import" -window root "$shots/$1.png"; }

# The colour of one pixel of the screen, as rrggbb.
pixel() {
  "$import" -window root -crop "1x1+$1+$2" +repage "$work/pixel.png"
  "$convert" "$work/pixel.png" -format '%[hex:p{0,0}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# Waits until the screen pixel x, y has one of the given colours.
wait_for_pixel() {
  local x=$1 y=$2 colours=$3 what=$4 seen=""
  for _ in $(seq 100); do
    seen=$(pixel "$x" "$y")
    [[ " $colours " == *" $seen "* ]] && return 0
    sleep 0.1
  done
  fail "$what: pixel $x,$y is $seen, not one of $colours"
}

# Starts sfvdesk in the release folder with the given arguments.
start_desk() {
  (cd "$release" && exec "$desk" "$@" >>"$work/sfvdesk.log" 2>&1) &
  desk_pid=$!
  pids+=("$desk_pid")
}

find_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

click_at() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.2
  xdotool click 1
}

# 1. The viewer: caption, client size, navy memo, screenshot.
start_desk release.sfv
viewer=$(find_window '^release\.sfv$') || fail "no viewer window named 'release.sfv'"
eval "$(xdotool getwindowgeometry --shell "$viewer")"
[[ "$WIDTH" == 681 && "$HEIGHT" == 431 ]] || fail "viewer client area is ${WIDTH}x${HEIGHT}"
vx=$X
vy=$Y
wait_for_pixel $((vx + 600)) $((vy + 370)) 000080 "the memo's navy background"
sleep 0.3
shot viewer
echo "viewer $viewer at $vx,$vy, client ${WIDTH}x${HEIGHT}"

# 2. "Perform SFV Check": the viewer closes, the check-release panel shows.
click_at $((vx + 180)) $((vy + 408))
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^release\.sfv$' >/dev/null 2>&1 || break
  sleep 0.1
done
main=$(find_window '^Zelvo v1\.2$') || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"
# Gauge2 at 184,72 (497 x 25): its left end is white (empty) or navy (filled).
wait_for_pixel $((X + 189)) $((Y + 75)) "ffffff 000080" "the check-release panel"
if ((expect_check)); then
  # The whole release is checked: the bar is full to its right end.
  wait_for_pixel $((X + 184 + 490)) $((Y + 75)) 000080 "the check run to its end"
fi
sleep 0.3
shot viewer_check
kill -0 "$desk_pid" 2>/dev/null || fail "sfvdesk ended after Perform SFV Check"
kill "$desk_pid"
wait "$desk_pid" 2>/dev/null || true

# 3. "Exit" ends the program.
start_desk release.sfv
viewer=$(find_window '^release\.sfv$') || fail "no viewer window the second time"
eval "$(xdotool getwindowgeometry --shell "$viewer")"
click_at $((X + 520)) $((Y + 408))
for _ in $(seq 100); do
  kill -0 "$desk_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$desk_pid" 2>/dev/null && fail "sfvdesk still runs after Exit"
wait "$desk_pid" 2>/dev/null || fail "sfvdesk ended with status $? after Exit"

# 4. "/reg" in temporary XDG folders, then the desktop opens release.sfv with us.
if command -v gio >/dev/null && command -v update-mime-database >/dev/null; then
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  export XDG_CONFIG_DIRS="$work/no-config" XDG_DATA_DIRS=/usr/share
  unset XDG_CURRENT_DESKTOP
  start_desk /reg
  box=$(find_window '^Windows Registry updated$') || fail "no confirmation box after /reg"
  sleep 0.3
  shot reg_confirmation
  # No window manager here: focus the box directly, then press its OK button by key.
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Windows Registry updated$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  find_window '^Zelvo v1\.2$' >/dev/null || fail "no main window after /reg"
  kill "$desk_pid"
  wait "$desk_pid" 2>/dev/null || true

  [[ $(gio mime text/x-sfv 2>/dev/null | head -n1) == *zelvo-sfvdesk.desktop ]] ||
    fail "gio does not name sfvdesk the default: $(gio mime text/x-sfv 2>&1)"
  (cd "$release" && gio open release.sfv >>"$work/gio.log" 2>&1) || fail "gio open failed"
  opened=$(find_window "/release/release\\.sfv\$") || fail "gio open did not show the viewer"
  opened_pid=$(xdotool getwindowpid "$opened")
  pids+=("$opened_pid")
  [[ $(readlink "/proc/$opened_pid/exe") == "$desk" ]] || fail "the opened window is not sfvdesk"
  sleep 0.3
  shot opened_from_desktop
  echo "gio open: $(xdotool getwindowname "$opened") in process $opened_pid"
else
  echo "gio or update-mime-database missing: the desktop open is not tried"
fi

echo "screenshots in $shots: viewer.png viewer_check.png reg_confirmation.png opened_from_desktop.png"
echo "PASS"
