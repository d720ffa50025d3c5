#!/usr/bin/env bash
# End-to-end test of the notification-area icon: on a private Xvfb display with
# a window manager (openbox) and a notification area (trayer), sfvdesk's icon
# appears in the area, minimising hides the window (unmapped and gone from the
# window manager's client list), and a left click on the icon brings it back.
# When the area ends, a hidden window comes back. Then, with no notification
# area, minimising leaves the window iconic in the client list, and it can be
# restored. Screenshots go to the given folder.
#
# Usage: tray_e2e.sh <path to sfvdesk> <folder for the screenshots>
set -euo pipefail

program=${1:?path to sfvdesk}
shots=${2:?folder for the screenshots}

convert=/usr/bin/convert
import=/usr/bin/import
for tool in Xvfb openbox trayer xdotool xwininfo xprop "$import" "$convert"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (needed for the tray end-to-end test)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
desk_pid=""
tray_pid=""
cleanup() {
  set +e
  for pid in "$desk_pid" "$tray_pid" "${pids[@]}"; do
    [[ -n "$pid" ]] || continue
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -s "$work/desk.log" ]] && sed 's/^/  sfvdesk: /' "$work/desk.log"
  exit 1
}

# Runs the command until it succeeds, for at most 10 seconds.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what"
}

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until "Xvfb did not start" test -s "$work/display"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
mkdir -p "$shots"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until "openbox did not start" wm_running
trayer --edge top --align right --widthtype request --height 36 --transparent false \
  --tint 0x404040 --SetDockType true >"$work/trayer.log" 2>&1 &
tray_pid=$!
tray_running() { xdotool search --classname trayer >/dev/null; }
wait_until "trayer did not start" tray_running

shot() { "$import" -window root "$shots/$1.png"; }
hex_id() { printf '0x%x' "$1"; }
map_state() { xwininfo -id "$1" | awk '/Map State:/ { print $3 }'; }
viewable() { [[ $(map_state "$1") == IsViewable ]]; }
unmapped() { [[ $(map_state "$1") == IsUnMapped ]]; }
managed() { xprop -root _NET_CLIENT_LIST | grep -qiw "$(hex_id "$1")"; }
not_managed() { ! managed "$1"; }
iconic() { xprop -id "$1" WM_STATE | grep -q 'Iconic'; }

start_desk() {
  "$program" >"$work/desk.log" 2>&1 &
  desk_pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zelvo v1\.2$' | head -n1) ||
    fail "no visible window named 'Zelvo v1.2'"
  wait_until "the window is not managed" managed "$window"
}

stop_desk() {
  kill "$desk_pid"
  wait "$desk_pid" 2>/dev/null || true
  desk_pid=""
}

# The program's small viewable window other than the main window: its icon,
# embedded in the notification area.
find_icon() {
  local id
  for id in $(xdotool search --class sfvdesk 2>/dev/null); do
    [[ "$id" == "$window" ]] && continue
    viewable "$id" || continue
    eval "$(xdotool getwindowgeometry --shell "$id")"  # X, Y, WIDTH, HEIGHT
    if ((WIDTH <= 64 && HEIGHT <= 64)); then
      icon=$id
      return 0
    fi
  done
  return 1
}

# 1. With a notification area.
start_desk
wait_until "no icon in the notification area" find_icon
icon_x=$((X + WIDTH / 2))
icon_y=$((Y + HEIGHT / 2))
echo "window $window, icon $icon at $X,$Y (${WIDTH}x${HEIGHT})"
# The icon is drawn: its plate's cyan border shows in the area.
cyan_share() {
  "$import" -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/icon.png"
  "$convert" "$work/icon.png" -fuzz 20% -fill black +opaque '#3fe0f0' -fill white \
    -opaque '#3fe0f0' -colorspace gray -format '%[fx:mean]' info:
}
icon_drawn() { awk -v s="$(cyan_share)" 'BEGIN { exit !(s > 0.05) }'; }
wait_until "the icon shows no cyan ($(cyan_share))" icon_drawn
shot tray_icon

xdotool windowminimize "$window"
wait_until "minimising did not unmap the window" unmapped "$window"
wait_until "the hidden window is still in the client list" not_managed "$window"
find_icon || fail "the icon left the notification area on minimising"
shot tray_minimised

xdotool mousemove --sync "$icon_x" "$icon_y" click 1
wait_until "a click on the icon did not bring the window back" viewable "$window"
wait_until "the restored window is not managed" managed "$window"
shot tray_restored

# 2. The notification area ends while the window is hidden to it: the window
# comes back minimised.
xdotool windowminimize "$window"
wait_until "minimising again did not hide the window" not_managed "$window"
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null || true
tray_pid=""
tray_gone() { ! tray_running; }
wait_until "trayer did not end" tray_gone
wait_until "the hidden window did not come back when the area ended" managed "$window"
stop_desk

# 3. Without a notification area from the start.
start_desk
xdotool windowminimize "$window"
wait_until "minimising did not iconify the window" iconic "$window"
sleep 0.5  # a late hide would show here
iconic "$window" && managed "$window" || fail "without a notification area the window was lost"
xdotool windowactivate "$window"
wait_until "the minimised window could not be restored" viewable "$window"
shot tray_none_restored
kill -0 "$desk_pid" 2>/dev/null || fail "sfvdesk ended during the test"
stop_desk

echo "screenshots in $shots: tray_icon.png tray_minimised.png tray_restored.png tray_none_restored.png"
echo "PASS"
