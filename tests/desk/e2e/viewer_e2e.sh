#!/usr/bin/env bash
# End-to-end run of the start-up argument: `sfvdesk release.sfv` shows the
# viewer (screenshot); "Perform SFV Check" leaves it for the check-release
# panel (screenshot; with --check-release the check must also run to 100%);
# "Exit" ends the program; after "/reg" in temporary XDG folders, `gio open
# release.sfv` and `xdg-open release.sfv` (in its generic mode, as on a bare
# window manager) start sfvdesk with that file.
#
# Usage: viewer_e2e.sh <sfvdesk> <folder for the screenshots> [--check-release]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

desk=$(realpath "$1")
shots=$(realpath -m "$2")
expect_check=0
[[ "${3:-}" == "--check-release" ]] && expect_check=1

e2e_require_tools Xvfb xdotool "$E2E_IMPORT" "$E2E_CONVERT"

mkdir -p "$shots"
e2e_use_temp_work_dir
work=$E2E_WORK
E2E_DESK=$desk
E2E_SHOTS=$shots
E2E_LOGS=("$work/gio.log" "$work/xvfb.log")

# A release and its SFV file (CRCs of "123456789" and "abc").
release=$work/release
mkdir -p "$release"
printf '123456789' >"$release/cd1.r00"
printf 'abc' >"$release/cd1.rar"
printf '; made for the viewer test\r\ncd1.r00 CBF43926\r\ncd1.rar 352441C2\r\n' >"$release/release.sfv"

e2e_start_display
e2e_use_private_runtime_dir

# Starts sfvdesk in the release folder with the given arguments.
start_desk() { e2e_start_desk "$release" "$@"; }

# Clicks at a point of the screen.
click_at() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.2
  xdotool click 1
}

# 1. The viewer: caption, client size, navy memo, screenshot.
start_desk release.sfv
viewer=$(e2e_find_window '^release\.sfv$') || e2e_fail "no viewer window named 'release.sfv'"
eval "$(xdotool getwindowgeometry --shell "$viewer")"
[[ "$WIDTH" == 681 && "$HEIGHT" == 431 ]] || e2e_fail "viewer client area is ${WIDTH}x${HEIGHT}"
vx=$X
vy=$Y
e2e_wait_for_pixel $((vx + 600)) $((vy + 370)) 000080 "the memo's navy background"
sleep 0.3
e2e_shot viewer
echo "viewer $viewer at $vx,$vy, client ${WIDTH}x${HEIGHT}"

# 2. "Perform SFV Check": the viewer closes, the check-release panel shows.
click_at $((vx + 180)) $((vy + 408))
for _ in $(seq 50); do
  e2e_window_gone '^release\.sfv$' && break
  sleep 0.1
done
main=$(e2e_find_window '^Zelvo v1\.2$') || e2e_fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"
# Gauge2 at 184,72 (497 x 25): its left end is white (empty) or navy (filled).
e2e_wait_for_pixel $((X + 189)) $((Y + 75)) "ffffff 000080" "the check-release panel"
if ((expect_check)); then
  # The whole release is checked: the bar is full to its right end.
  e2e_wait_for_pixel $((X + 184 + 490)) $((Y + 75)) 000080 "the check run to its end"
fi
sleep 0.3
e2e_shot viewer_check
kill -0 "$desk_pid" 2>/dev/null || e2e_fail "sfvdesk ended after Perform SFV Check"
kill "$desk_pid"
wait "$desk_pid" 2>/dev/null || true

# 3. "Exit" ends the program.
start_desk release.sfv
viewer=$(e2e_find_window '^release\.sfv$') || e2e_fail "no viewer window the second time"
eval "$(xdotool getwindowgeometry --shell "$viewer")"
click_at $((X + 520)) $((Y + 408))
for _ in $(seq 100); do
  kill -0 "$desk_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$desk_pid" 2>/dev/null && e2e_fail "sfvdesk still runs after Exit"
wait "$desk_pid" 2>/dev/null || e2e_fail "sfvdesk ended with status $? after Exit"

# 4. "/reg" in temporary XDG folders, then the desktop opens release.sfv with us.
if command -v gio >/dev/null && command -v update-mime-database >/dev/null; then
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  export XDG_CONFIG_DIRS="$work/no-config" XDG_DATA_DIRS=/usr/share
  unset XDG_CURRENT_DESKTOP
  start_desk /reg
  box=$(e2e_find_window '^Windows Registry updated$') || e2e_fail "no confirmation box after /reg"
  sleep 0.3
  e2e_shot reg_confirmation
  # No window manager here: focus the box directly, then press its OK button by key.
  xdotool windowfocus --sync "$box"
  xdotool key Return
  for _ in $(seq 50); do
    e2e_window_gone '^Windows Registry updated$' && break
    sleep 0.1
  done
  e2e_find_window '^Zelvo v1\.2$' >/dev/null || e2e_fail "no main window after /reg"
  kill "$desk_pid"
  wait "$desk_pid" 2>/dev/null || true

  [[ $(gio mime text/x-sfv 2>/dev/null | head -n1) == *zelvo-sfvdesk.desktop ]] ||
    e2e_fail "gio does not name sfvdesk the default: $(gio mime text/x-sfv 2>&1)"
  (cd "$release" && gio open release.sfv >>"$work/gio.log" 2>&1) || e2e_fail "gio open failed"
  opened=$(e2e_find_window "/release/release\\.sfv\$") || e2e_fail "gio open did not show the viewer"
  opened_pid=$(xdotool getwindowpid "$opened")
  e2e_track_pid "$opened_pid"
  [[ $(readlink "/proc/$opened_pid/exe") == "$desk" ]] || e2e_fail "the opened window is not sfvdesk"
  sleep 0.3
  e2e_shot opened_from_desktop
  echo "gio open: $(xdotool getwindowname "$opened") in process $opened_pid"
  kill "$opened_pid"
  e2e_wait_until "the sfvdesk gio opened did not end" e2e_window_gone "/release/release\\.sfv\$"

  # 5. xdg-open where no desktop is detected (a bare window manager): its generic mode
  # reads Exec itself and runs the program in the foreground, so it waits for it.
  if command -v xdg-open >/dev/null; then
    (cd "$release" && exec env -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
      XDG_UTILS_DEBUG_LEVEL=2 xdg-open release.sfv >>"$work/xdg-open.log" 2>&1) &
    xdg_open_pid=$!
    e2e_track_pid "$xdg_open_pid"
    E2E_LOGS+=("$work/xdg-open.log")
    # It passes the path as it was given to it.
    opened=$(e2e_find_window '^release\.sfv$') || e2e_fail "xdg-open did not show the viewer"
    opened_pid=$(xdotool getwindowpid "$opened")
    e2e_track_pid "$opened_pid"
    [[ $(readlink "/proc/$opened_pid/exe") == "$desk" ]] || e2e_fail "xdg-open did not start sfvdesk"
    grep -qx 'Selected DE generic' "$work/xdg-open.log" || e2e_fail "xdg-open was not in its generic mode"
    echo "xdg-open (generic): $(xdotool getwindowname "$opened") in process $opened_pid"
    kill "$opened_pid"
    wait "$xdg_open_pid" 2>/dev/null || true
  else
    echo "xdg-open missing: its generic mode is not tried"
  fi
else
  echo "gio or update-mime-database missing: the desktop open is not tried"
fi

echo "screenshots in $shots: viewer.png viewer_check.png reg_confirmation.png opened_from_desktop.png"
echo "PASS"
