#!/usr/bin/env bash
# End-to-end test of sfvdesk: starts the real program on a private Xvfb
# display, checks the window's title and client size, moves the mouse over the
# command strip (the hover glow) and clicks each command, and saves a
# screenshot of the intro view and of each mode panel.
#
# Usage: sfvdesk_e2e.sh <path to sfvdesk> <folder for the screenshots>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

program=${1:?path to sfvdesk}
shots=${2:?folder for the screenshots}

e2e_require_tools Xvfb xdotool xwininfo "$E2E_IMPORT" "$E2E_CONVERT"

e2e_use_temp_work_dir
work=$E2E_WORK
E2E_DESK=$program
E2E_SHOTS=$shots
E2E_LOGS=("$work/xvfb.log")
e2e_start_display
e2e_use_private_runtime_dir
mkdir -p "$shots"

e2e_start_desk .
e2e_wait_main_window
name=$(xdotool getwindowname "$window")
[[ "$name" == "Zelvo v1.2" ]] || e2e_fail "window title is '$name'"

# e2e_wait_main_window read X, Y, WIDTH and HEIGHT.
[[ "$WIDTH" == 689 && "$HEIGHT" == 435 ]] || e2e_fail "client area is ${WIDTH}x${HEIGHT}, not 689x435"
width=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
height=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
[[ "$width" == 689 && "$height" == 435 ]] || e2e_fail "xwininfo: client area is ${width}x${height}"
echo "window $window '$name' at $X,$Y, client ${WIDTH}x${HEIGHT}"

# The colour of one pixel of the window's client area, as rrggbb.
pixel() { e2e_pixel "$((win_x + $1))" "$((win_y + $2))"; }

# The share (0..1) of pixels in a client area rectangle near cyan, the glow colour.
cyan_share() {
  "$E2E_IMPORT" -window root -crop "${3}x${4}+$((win_x + $1))+$((win_y + $2))" +repage \
    "$work/area.png"
  "$E2E_CONVERT" "$work/area.png" -fuzz 25% -fill black +opaque cyan -fill white -opaque cyan \
    -colorspace gray -format '%[fx:mean]' info:
}

# Waits until a pixel of the client area has the given colour.
wait_for_pixel() { e2e_wait_for_pixel "$((win_x + $1))" "$((win_y + $2))" "$3" "$4"; }

# Gauge places: a pixel inside each empty bar is white (the bar is at 0%).
gauge1=(189 259)  # SFV_Create_Panel, Gauge1 at 184,256
gauge2=(189 75)   # Check_All_Panel, Gauge2 at 184,72
gauge3=(213 258)  # Check_Single_Panel, Gauge3 at 208,256

# Intro view: the pictures are drawn (the side picture is not black everywhere),
# the command texts are white, no bar is on screen.
for _ in $(seq 50); do
  [[ $(pixel 20 30) != 000000 ]] && break
  sleep 0.1
done
e2e_shot intro
[[ $(pixel "${gauge1[@]}") != ffffff ]] || e2e_fail "intro view shows a create-mode bar"
[[ $(pixel "${gauge2[@]}") != ffffff ]] || e2e_fail "intro view shows a check-release bar"

# Command labels in window coordinates (CommandPanel at 0,392; labels at y 8).
label1=(100 416)
label2=(324 416)
label3=(568 416)
glow_share=$(cyan_share 8 400 185 33)
awk -v s="$glow_share" 'BEGIN { exit !(s == 0) }' || e2e_fail "a command text is tinted at start"

# Hover glow: the mouse at the centre of "Create SFV File" tints its text.
xdotool mousemove --sync $((win_x + 20)) $((win_y + 300))
xdotool mousemove --sync $((win_x + label1[0] - 4)) $((win_y + label1[1]))
xdotool mousemove --sync $((win_x + label1[0])) $((win_y + label1[1]))
for _ in $(seq 50); do
  glow_share=$(cyan_share 8 400 185 33)
  awk -v s="$glow_share" 'BEGIN { exit !(s > 0.01) }' && break
  sleep 0.1
done
awk -v s="$glow_share" 'BEGIN { exit !(s > 0.01) }' || e2e_fail "no glow over cmdLabel1 ($glow_share)"
e2e_shot glow
# Onto the intro picture: the glow is reset.
xdotool mousemove --sync $((win_x + 400)) $((win_y + 200))
for _ in $(seq 50); do
  glow_share=$(cyan_share 8 400 185 33)
  awk -v s="$glow_share" 'BEGIN { exit !(s == 0) }' && break
  sleep 0.1
done
awk -v s="$glow_share" 'BEGIN { exit !(s == 0) }' || e2e_fail "glow not reset over IntroImage"

e2e_click "${label1[@]}"
wait_for_pixel "${gauge1[@]}" ffffff "Create SFV File"
e2e_shot create

e2e_click "${label2[@]}"
wait_for_pixel "${gauge2[@]}" ffffff "Check Whole Release"
[[ $(pixel "${gauge1[@]}") != ffffff ]] || e2e_fail "create panel still shown"
e2e_shot check_release

e2e_click "${label3[@]}"
wait_for_pixel "${gauge3[@]}" ffffff "Check Single File(s)"
[[ $(pixel "${gauge2[@]}") != ffffff ]] || e2e_fail "check-release panel still shown"
e2e_shot check_single

# Back to the create mode: its panel comes back as it was.
e2e_click "${label1[@]}"
wait_for_pixel "${gauge1[@]}" ffffff "Create SFV File again"

kill -0 "$desk_pid" 2>/dev/null || e2e_fail "sfvdesk ended during the test"
echo "screenshots in $shots: intro.png glow.png create.png check_release.png check_single.png"
echo "PASS"
