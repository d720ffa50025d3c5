#!/bin/bash
# sfvdesk as a screen reader reads it: starts the real program under Xvfb on a
# session bus of its own with the accessibility bus, and has a11y_tree.py read
# the accessible tree through AT-SPI (pyatspi), switch the modes by Alt+1..3
# and by the strip's Press actions, and run a check through the actions,
# reading the panes and the bar. Saves a screenshot with the focus ring.
#
# Usage: a11y_e2e.sh <sfvdesk> <output folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"
python=/usr/bin/python3
e2e_require_tools Xvfb xdotool dbus-daemon dbus-send "$python" "$E2E_IMPORT"
[[ -x /usr/libexec/at-spi-bus-launcher ]] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2> /dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

e2e_use_work_dir "$out/a11y-e2e"
work=$E2E_WORK
e2e_make_small_release "$work/release"

e2e_start_display
e2e_use_private_runtime_dir
# A session bus of the test's own; the accessibility bus is started on it
# before the program, which looks for it once at start.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3> "$work/bus.address" 4> "$work/bus.pid"
e2e_track_pid "$(cat "$work/bus.pid")"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  > /dev/null || e2e_fail "the accessibility bus did not start"
launcher=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
  /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus |
  awk '{print $2}')
[[ -n "$launcher" ]] && e2e_track_pid "$launcher"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_start_desk "$work"
e2e_wait_main_window
# Without a window manager the window gets the keyboard by hand.
xdotool windowfocus --sync "$window"

"$python" "$(dirname "${BASH_SOURCE[0]}")/a11y_tree.py" "$work/release/release.sfv" ||
  e2e_fail "the accessible tree"

# The ring on the focused control, after a key.
xdotool key alt+2
sleep 0.5
shot=$out/a11y_focus_ring.png
e2e_window_shot "$shot" 689x435
echo "screenshot: $shot"
