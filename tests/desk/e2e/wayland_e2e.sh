#!/usr/bin/env bash
# End-to-end run on Wayland: the real sfvdesk under weston's headless back end
# (QT_QPA_PLATFORM=wayland), on a session bus of the test's own with the AT-SPI
# bus on it. `sfvdesk --check release.sfv` over a release with a bad and a
# missing file must check it at once: the run's end is seen on the launcher
# signal, and the panes' summary is read through AT-SPI as a screen reader
# reads it. Nothing may be written to standard error (no Qt warning). Then again
# with a StatusNotifierWatcher that reports a host: the icon registers there as
# a StatusNotifierItem, and still nothing is written to standard error.
# xdotool, xclip and screenshots of the root window do not work on Wayland:
# weston's own screenshooter saves wayland_check.png in the output folder.
#
# Usage: wayland_e2e.sh <sfvdesk> <output folder>
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")

# On a session bus of our own, made once.
if [[ -z "${ZELVO_E2E_OWN_BUS:-}" ]]; then
  command -v dbus-run-session >/dev/null || { echo "SKIP: dbus-run-session is not installed"; exit 77; }
  ZELVO_E2E_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2)
fi

source "$here/e2e_lib.sh"
e2e_take_arguments "$@"
e2e_require_tools weston weston-screenshooter gdbus dbus-monitor /usr/bin/python3 "$E2E_CONVERT"
/usr/bin/python3 -c 'import pyatspi, gi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
  { echo "SKIP: qt6-wayland is not installed"; exit 77; }

e2e_use_temp_work_dir
work=$E2E_WORK
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
export QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=zelvo-e2e
E2E_LOGS=("$work/weston.log" "$work/atspi.log" "$work/launcher.log")
release="$work/release"
e2e_make_small_release "$release"

# Drawn in memory (pixman), with the debug protocol its screenshooter needs.
weston --backend=headless-backend.so --use-pixman --debug --width=1024 --height=768 \
  --socket="$WAYLAND_DISPLAY" --idle-time=0 >"$work/weston.log" 2>&1 &
e2e_track_pid $!
e2e_wait_until "weston did not start" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

# The accessibility bus, switched on as a screen reader switches it on.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.a11y.Bus.GetAddress >/dev/null
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null

# The launcher's signals: a run shows its progress there and hides it at its end.
dbus-monitor --session "type='signal',interface='com.canonical.Unity.LauncherEntry'" \
  >"$work/launcher.log" 2>&1 &
e2e_track_pid $!
sleep 0.3

# Ends the sfvdesk last started and fails unless it wrote nothing to standard error.
end_desk_without_warnings() {
  kill "$desk_pid"
  wait "$desk_pid" 2>/dev/null || true
  if [[ -s "$work/stderr.log" ]]; then
    sed 's/^/  stderr: /' "$work/stderr.log"
    e2e_fail "sfvdesk wrote to standard error on Wayland"
  fi
}

# Starts sfvdesk --check on the release; standard error goes to its own log.
start_check() {
  : >"$work/stderr.log"
  (cd "$work" && exec "$desk" --check release/release.sfv >"$work/sfvdesk.log" 2>"$work/stderr.log") &
  desk_pid=$!
  e2e_track_pid "$desk_pid"
}

# 1. No notification area: the check runs, its summary is read, nothing is warned.
start_check
# The run has ended once the launcher's progress is hidden again.
launcher_hidden() {
  grep -A3 '"progress-visible"' "$work/launcher.log" | grep -q 'boolean false'
}
e2e_wait_until "the check did not end" launcher_hidden
summary='^\[ [0-9]+ files processed \]'
if /usr/bin/python3 "$here/atspi_panes.py" "$summary" 4 >"$work/atspi.log" 2>&1; then
  grep -qxF 'line [ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]' "$work/atspi.log" ||
    e2e_fail "wrong summary read through AT-SPI"
  pane="read through AT-SPI"
else
  e2e_fail "no summary through AT-SPI: $(cat "$work/atspi.log")"
fi
grep -qx 'window' "$work/atspi.log" || e2e_fail "the window is not on AT-SPI"
grep -qxF "field $release/release.sfv" "$work/atspi.log" ||
  e2e_fail "the check-release field does not name the SFV file"
# The window is drawn: its navy panes fill a good part of the screen (the
# compositor may give navy as 0,0,127).
(cd "$work" && timeout 20 weston-screenshooter >"$work/screenshooter.log" 2>&1) ||
  e2e_fail "weston-screenshooter failed: $(cat "$work/screenshooter.log")"
shot=$out/wayland_check.png
mv "$(ls "$work"/wayland-screenshot-*.png | head -n 1)" "$shot"
navy=$("$E2E_CONVERT" "$shot" -alpha off -fuzz 2% -fill black +opaque '#000080' -fill white -opaque '#000080' \
  -colorspace gray -format '%[fx:mean]' info:)
awk -v s="$navy" 'BEGIN { exit !(s > 0.1) }' || e2e_fail "the window's panes are not drawn ($navy navy)"
end_desk_without_warnings
echo "check on Wayland: summary $pane; the run ended; drawn ($shot); no warning"

# 2. A StatusNotifierItem host: the icon registers as an item; nothing is warned.
/usr/bin/python3 "$here/status_notifier_watcher.py" "$work/items.log" >"$work/watcher.log" 2>&1 &
e2e_track_pid $!
E2E_LOGS+=("$work/watcher.log")
e2e_wait_until "the StatusNotifierWatcher did not start" grep -qx ready "$work/watcher.log"
start_check
e2e_wait_until "sfvdesk registered no StatusNotifierItem" test -s "$work/items.log"
read -r item_bus item_path <"$work/items.log"
tip=$(gdbus call --session --dest "$item_bus" --object-path "$item_path" \
  --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip)
[[ $tip == *"Zelvo v1.2"* ]] || e2e_fail "the item's tip is $tip"
end_desk_without_warnings
echo "StatusNotifierItem $item_bus $item_path with the tip; no warning"
echo "PASS"
