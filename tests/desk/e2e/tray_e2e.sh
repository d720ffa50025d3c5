#!/usr/bin/env bash
# End-to-end test of the notification-area icon: on a private Xvfb display with
# a window manager (openbox) and a notification area (trayer), sfvdesk's icon
# appears in the area, minimising hides the window (unmapped and gone from the
# window manager's client list), and a left click on the icon brings it back,
# also while a modal window (the viewer) is up, which then comes back on top.
# When the area ends, a hidden window comes back. Then, with no notification
# area, minimising leaves the window iconic in the client list, and it can be
# restored. Last, with a StatusNotifierItem host on a session bus and no X11
# area, the icon is an item: minimising hides the window, the item's Activate
# brings it back. Screenshots go to the given folder.
#
# Usage: tray_e2e.sh <path to sfvdesk> <folder for the screenshots>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

program=${1:?path to sfvdesk}
shots=${2:?folder for the screenshots}

e2e_require_tools Xvfb openbox trayer xdotool xwininfo xprop "$E2E_IMPORT" "$E2E_CONVERT"

e2e_use_temp_work_dir
work=$E2E_WORK
E2E_DESK=$program
E2E_SHOTS=$shots
e2e_start_display
e2e_use_private_runtime_dir
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$shots"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
e2e_track_pid $!
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
e2e_wait_until "openbox did not start" wm_running
trayer --edge top --align right --widthtype request --height 36 --transparent false \
  --tint 0x404040 --SetDockType true >"$work/trayer.log" 2>&1 &
tray_pid=$!
e2e_track_pid "$tray_pid"
tray_running() { xdotool search --classname trayer >/dev/null; }
e2e_wait_until "trayer did not start" tray_running

hex_id() { printf '0x%x' "$1"; }
map_state() { xwininfo -id "$1" | awk '/Map State:/ { print $3 }'; }
viewable() { [[ $(map_state "$1") == IsViewable ]]; }
unmapped() { [[ $(map_state "$1") == IsUnMapped ]]; }
managed() { xprop -root _NET_CLIENT_LIST | grep -qiw "$(hex_id "$1")"; }
not_managed() { ! managed "$1"; }
iconic() { xprop -id "$1" WM_STATE | grep -q 'Iconic'; }

start_desk() {
  e2e_start_desk .
  e2e_wait_main_window
  e2e_wait_until "the window is not managed" managed "$window"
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
e2e_wait_until "no icon in the notification area" find_icon
icon_x=$((X + WIDTH / 2))
icon_y=$((Y + HEIGHT / 2))
echo "window $window, icon $icon at $X,$Y (${WIDTH}x${HEIGHT})"
# The icon is drawn: its plate's cyan border shows in the area.
cyan_share() {
  "$E2E_IMPORT" -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$work/icon.png"
  "$E2E_CONVERT" "$work/icon.png" -fuzz 20% -fill black +opaque '#3fe0f0' -fill white \
    -opaque '#3fe0f0' -colorspace gray -format '%[fx:mean]' info:
}
icon_drawn() { awk -v s="$(cyan_share)" 'BEGIN { exit !(s > 0.05) }'; }
e2e_wait_until "the icon shows no cyan ($(cyan_share))" icon_drawn
e2e_shot tray_icon

xdotool windowminimize "$window"
e2e_wait_until "minimising did not unmap the window" unmapped "$window"
e2e_wait_until "the hidden window is still in the client list" not_managed "$window"
find_icon || e2e_fail "the icon left the notification area on minimising"
e2e_shot tray_minimised

xdotool mousemove --sync "$icon_x" "$icon_y" click 1
e2e_wait_until "a click on the icon did not bring the window back" viewable "$window"
e2e_wait_until "the restored window is not managed" managed "$window"
e2e_shot tray_restored

# 2. A modal window up: the viewer of a file given on the command line.
# Minimising it hides the main window to the area; a click on the icon brings
# back both, the viewer on top and active.
stop_desk
printf 'cd1.r00 CBF43926\r\n' >"$work/view.sfv"
e2e_start_desk "$work" view.sfv
e2e_wait_main_window
e2e_wait_until "the main window is not managed" managed "$window"
viewer=$(e2e_find_window '^view\.sfv$') || e2e_fail "the viewer did not appear"
e2e_wait_until "no icon in the notification area with the viewer up" find_icon
icon_x=$((X + WIDTH / 2))
icon_y=$((Y + HEIGHT / 2))
xdotool windowminimize "$viewer"
e2e_wait_until "minimising the viewer did not hide the main window" unmapped "$window"
e2e_shot tray_modal_minimised
xdotool mousemove --sync "$icon_x" "$icon_y" click 1
e2e_wait_until "a click on the icon did not bring the main window back" viewable "$window"
e2e_wait_until "a click on the icon did not bring the viewer back" viewable "$viewer"
viewer_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$viewer" ]]; }
e2e_wait_until "the viewer is not the active window after the restore" viewer_active
e2e_shot tray_modal_restored
# Again, with the main window minimised under the viewer.
xdotool windowminimize "$window"
e2e_wait_until "minimising the main window under the viewer did not hide it" unmapped "$window"
xdotool mousemove --sync "$icon_x" "$icon_y" click 1
e2e_wait_until "the second click did not bring the main window back" viewable "$window"
e2e_wait_until "the viewer is not the active window after the second restore" viewer_active
stop_desk
start_desk
e2e_wait_until "no icon in the notification area after the restart" find_icon

# 3. The notification area ends while the window is hidden to it: the window
# comes back minimised.
xdotool windowminimize "$window"
e2e_wait_until "minimising again did not hide the window" not_managed "$window"
kill "$tray_pid"
wait "$tray_pid" 2>/dev/null || true
tray_pid=""
tray_gone() { ! tray_running; }
e2e_wait_until "trayer did not end" tray_gone
e2e_wait_until "the hidden window did not come back when the area ended" managed "$window"
stop_desk

# 4. Without a notification area from the start.
start_desk
xdotool windowminimize "$window"
e2e_wait_until "minimising did not iconify the window" iconic "$window"
sleep 0.5  # a late hide would show here
iconic "$window" && managed "$window" || e2e_fail "without a notification area the window was lost"
xdotool windowactivate "$window"
e2e_wait_until "the minimised window could not be restored" viewable "$window"
e2e_shot tray_none_restored
kill -0 "$desk_pid" 2>/dev/null || e2e_fail "sfvdesk ended during the test"
stop_desk

# 5. A StatusNotifierItem host on a session bus of the test's own, no X11 area:
# the icon is an item, minimising hides the window, the item's Activate (a click
# in the host) brings it back.
if command -v dbus-daemon >/dev/null && command -v gdbus >/dev/null &&
  /usr/bin/python3 -c 'import gi' 2>/dev/null; then
  dbus-daemon --session --nofork --nopidfile --print-address=5 5>"$work/bus" \
    >"$work/bus.log" 2>&1 &
  e2e_track_pid $!
  e2e_wait_until "the session bus did not start" test -s "$work/bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/status_notifier_watcher.py" "$work/items.log" \
    >"$work/watcher.log" 2>&1 &
  e2e_track_pid $!
  e2e_wait_until "the StatusNotifierWatcher did not start" grep -qx ready "$work/watcher.log"
  start_desk
  e2e_wait_until "sfvdesk registered no StatusNotifierItem" test -s "$work/items.log"
  read -r item_bus item_path <"$work/items.log"
  xdotool windowminimize "$window"
  e2e_wait_until "minimising did not hide the window to the item" unmapped "$window"
  e2e_wait_until "the window hidden to the item is still in the client list" not_managed "$window"
  gdbus call --session --dest "$item_bus" --object-path "$item_path" \
    --method org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
  e2e_wait_until "the item's Activate did not bring the window back" viewable "$window"
  e2e_wait_until "the window the item brought back is not managed" managed "$window"
  stop_desk
  echo "StatusNotifierItem $item_bus $item_path: minimise hid the window, Activate restored it"
else
  echo "dbus-daemon, gdbus or python3-gi missing: the StatusNotifierItem way is not tried"
fi

echo "screenshots in $shots: tray_icon.png tray_minimised.png tray_restored.png" \
  "tray_modal_minimised.png tray_modal_restored.png tray_none_restored.png"
echo "PASS"
