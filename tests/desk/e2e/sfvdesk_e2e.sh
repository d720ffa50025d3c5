#!/usr/bin/env bash
# End-to-end test of sfvdesk: starts the real program on a private Xvfb
# display, checks the window's title and client size, moves the mouse over the
# command strip (the hover glow) and clicks each command, and saves a
# screenshot of the intro view and of each mode panel.
#
# Usage: sfvdesk_e2e.sh <path to sfvdesk> <folder for the screenshots>
set -euo pipefail

program=${1:?path to sfvdesk}
shots=${2:?folder for the screenshots}

# ImageMagick itself, not a stand-in that may come first on the PATH.
convert=/usr/bin/convert
import=/usr/bin/import
for tool in Xvfb xdotool xwininfo "$import" "$convert"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (needed for the end-to-end test)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
desk_pid=""
cleanup() {
  set +e
  if [[ -n "$desk_pid" ]]; then
    kill "$desk_pid" 2>/dev/null
    wait "$desk_pid" 2>/dev/null
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -s "$work/desk.log" ]] && sed 's/^/  sfvdesk: /' "$work/desk.log"
  exit 1
}

# A display of our own: Xvfb picks a free number and writes it to fd 5.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
mkdir -p "$shots"

"$program" >"$work/desk.log" 2>&1 &
desk_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zelvo v1\.2$' | head -n1) ||
  fail "no visible window named 'Zelvo v1.2'"
name=$(xdotool getwindowname "$window")
[[ "$name" == "Zelvo v1.2" ]] || fail "window title is '$name'"

eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
[[ "$WIDTH" == 689 && "$HEIGHT" == 435 ]] || fail "client area is ${WIDTH}x${HEIGHT}, not 689x435"
width=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
height=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
[[ "$width" == 689 && "$height" == 435 ]] || fail "xwininfo: client area is ${width}x${height}"
echo "window $window '$name' at $X,$Y, client ${WIDTH}x${HEIGHT}"

shot() { "$import" -window root "$shots/$1.png"; }

# The colour of one pixel of the window's client area, as rrggbb.
pixel() {
  "$import" -window root -crop "1x1+$((X + $1))+$((Y + $2))" +repage "$work/pixel.png"
  "$convert" "$work/pixel.png" -format '%[hex:p{0,0}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# The share (0..1) of pixels in a client area rectangle near cyan, the glow colour.
cyan_share() {
  "$import" -window root -crop "${3}x${4}+$((X + $1))+$((Y + $2))" +repage "$work/area.png"
  "$convert" "$work/area.png" -fuzz 25% -fill black +opaque cyan -fill white -opaque cyan \
    -colorspace gray -format '%[fx:mean]' info:
}

# Waits until a pixel of the client area has the given colour.
wait_for_pixel() {
  local x=$1 y=$2 colour=$3 what=$4 seen=""
  for _ in $(seq 50); do
    seen=$(pixel "$x" "$y")
    [[ "$seen" == "$colour" ]] && return 0
    sleep 0.1
  done
  fail "$what: pixel $x,$y is $seen, not $colour"
}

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
shot intro
[[ $(pixel "${gauge1[@]}") != ffffff ]] || fail "intro view shows a create-mode bar"
[[ $(pixel "${gauge2[@]}") != ffffff ]] || fail "intro view shows a check-release bar"

# Command labels in window coordinates (CommandPanel at 0,392; labels at y 8).
label1=(100 416)
label2=(324 416)
label3=(568 416)
glow_share=$(cyan_share 8 400 185 33)
awk -v s="$glow_share" 'BEGIN { exit !(s == 0) }' || fail "a command text is tinted at start"

# Hover glow: the mouse at the centre of "Create SFV File" tints its text.
xdotool mousemove --sync $((X + 20)) $((Y + 300))
xdotool mousemove --sync $((X + label1[0] - 4)) $((Y + label1[1]))
xdotool mousemove --sync $((X + label1[0])) $((Y + label1[1]))
for _ in $(seq 50); do
  glow_share=$(cyan_share 8 400 185 33)
  awk -v s="$glow_share" 'BEGIN { exit !(s > 0.01) }' && break
  sleep 0.1
done
awk -v s="$glow_share" 'BEGIN { exit !(s > 0.01) }' || fail "no glow over cmdLabel1 ($glow_share)"
shot glow
# Onto the intro picture: the glow is reset.
xdotool mousemove --sync $((X + 400)) $((Y + 200))
for _ in $(seq 50); do
  glow_share=$(cyan_share 8 400 185 33)
  awk -v s="$glow_share" 'BEGIN { exit !(s == 0) }' && break
  sleep 0.1
done
awk -v s="$glow_share" 'BEGIN { exit !(s == 0) }' || fail "glow not reset over IntroImage"

click() {
  xdotool mousemove --sync $((X + $1)) $((Y + $2))
  xdotool click 1
}

click "${label1[@]}"
wait_for_pixel "${gauge1[@]}" ffffff "Create SFV File"
shot create

click "${label2[@]}"
wait_for_pixel "${gauge2[@]}" ffffff "Check Whole Release"
[[ $(pixel "${gauge1[@]}") != ffffff ]] || fail "create panel still shown"
shot check_release

click "${label3[@]}"
wait_for_pixel "${gauge3[@]}" ffffff "Check Single File(s)"
[[ $(pixel "${gauge2[@]}") != ffffff ]] || fail "check-release panel still shown"
shot check_single

# Back to the create mode: its panel comes back as it was.
click "${label1[@]}"
wait_for_pixel "${gauge1[@]}" ffffff "Create SFV File again"

kill -0 "$desk_pid" 2>/dev/null || fail "sfvdesk ended during the test"
echo "screenshots in $shots: intro.png glow.png create.png check_release.png check_single.png"
echo "PASS"
