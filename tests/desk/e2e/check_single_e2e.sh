#!/bin/bash
# End-to-end run of the single-file check: starts the real sfvdesk under Xvfb,
# chooses "Check Single File(s)", picks the SFV in the file dialog (the browser
# moves to its folder), adds the whole folder (answering the two questions),
# clicks "Check Now!", reads the results from the pane, saves a screenshot of
# the panel, and compares the verdicts with those of sfvverify when it is built.
#
# Usage: check_single_e2e.sh <sfvdesk> <output folder> [<sfvverify>]
set -euo pipefail

desk=$(realpath "$1")
out=$(realpath -m "$2")
verify=${3:-}
[[ -n "$verify" ]] && verify=$(realpath -m "$verify")

# ImageMagick itself, not a stand-in that may come first on the PATH.
import=/usr/bin/import
for tool in Xvfb xdotool xclip gzip "$import"; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$out"
work=$out/check-single-e2e
# The adding question looks at the whole path: a folder whose path holds
# ".0", ".R" or ".M" would ask nothing, so such a place is not used.
upper=${work^^}
if [[ $upper == *.0* || $upper == *.R* || $upper == *.M* ]]; then
  work=$(mktemp -d -p /tmp)
fi
rm -rf "$work"
mkdir -p "$work"
release=$work/release
mkdir -p "$release"
head -c 3000000 /dev/urandom > "$release/cd1.r00"
head -c 3000000 /dev/urandom > "$release/cd1.r01"
head -c 1234567 /dev/urandom > "$release/cd1.rar"
head -c 1000 /dev/urandom > "$release/extra.r02"
printf 'not part of the release\n' > "$release/notes.txt"

# The CRC-32 as eight upper-case digits: gzip keeps it in its trailer (little-endian).
crc_of() {
  gzip -c "$1" | tail -c 8 | od -An -tx4 -N4 | tr -d ' \n' | tr a-f A-F
}
sfv=$release/release.sfv
{
  printf '; made for the end-to-end test\n'
  for name in cd1.r00 cd1.r01 cd1.rar; do printf '%s %s\n' "$name" "$(crc_of "$release/$name")"; done
} > "$sfv"  # LF line ends: the run repairs them
# cd1.r01 is damaged after its CRC was taken.
printf 'X' | dd of="$release/cd1.r01" bs=1 seek=1000 conv=notrunc status=none

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -s "$work/sfvdesk.log" ]] && sed 's/^/  sfvdesk: /' "$work/sfvdesk.log"
  exit 1
}

# A display of our own: Xvfb picks a free number and writes it to fd 5.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
unset QT_QPA_PLATFORM

# Started in the folder above the release, so the SFV's choice has to move the browser.
(cd "$work" && exec "$desk" > "$work/sfvdesk.log" 2>&1) &
pids+=($!)

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zelvo v1\.2$' | head -n 1) ||
  fail "the main window did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"
win_x=$X
win_y=$Y

# Clicks at a point given relative to the window's client area.
click() {
  xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"
  sleep 0.2
  xdotool click 1
  sleep 0.4
}

# Waits for a window whose title matches, gives it the keyboard and presses a key.
answer() {
  local title=$1 key=$2 box
  box=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1) ||
    fail "no window titled $title appeared"
  sleep 0.3
  xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box" || true
  xdotool key "$key"
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "$title" > /dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window titled $title did not close"
}

# The text of Status3: selected with Ctrl+A, which also sets the X primary selection.
pane_text() {
  click 440 330
  xdotool key ctrl+a
  sleep 0.2
  timeout 5 xclip -o -selection primary 2> /dev/null || true
}

click 568 416  # "Check Single File(s)" in the command strip
click 245 35   # "SFV File..."
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Select SFV File$' | head -n 1) ||
  fail "the file dialog did not appear"
sleep 0.5
xdotool windowactivate --sync "$dialog" 2> /dev/null || xdotool windowfocus --sync "$dialog" || true
xdotool type --delay 20 "$sfv"  # the file name field has the focus, "*.sfv" selected
answer '^Select SFV File$' Return

click 596 76                # "Add whole directory": the files beside the SFV
answer '^notes\.txt$' y     # added anyway: it will be NOT LISTED
answer '^release\.sfv$' Return  # No, the default button
click 596 168               # "Check Now!"

text=""
for _ in $(seq 1 60); do
  text=$(pane_text)
  [[ $text == *"files tested ]"* ]] && break
  sleep 0.5
done
echo "--- Status3"
echo "$text"
click 440 300  # a plain click ends the selection, so the screenshot shows the pane as it is
shot=$out/check_single_after_run.png
"$import" -window root -crop "689x393+${win_x}+${win_y}" +repage "$shot"
echo "screenshot: $shot"

expected=$(printf '%s\n' \
  'GOOD      : cd1.r00' \
  'BAD       : cd1.r01' \
  'GOOD      : cd1.rar' \
  'NOT LISTED: extra.r02' \
  'NOT LISTED: notes.txt' \
  '' \
  '[ 5 files tested ] - [ 2 good ] - [ 3 bad/not listed ]')
[[ $text == "$expected" ]] || fail "the pane does not show the expected results"
[[ $(grep -c $'\r$' "$sfv") -eq $(wc -l < "$sfv") ]] || fail "the SFV's line ends were not repaired"

if [[ -x "$verify" ]]; then
  echo "--- sfvverify"
  verify_out=$(cd "$release" && "$verify" release.sfv || true)
  echo "$verify_out"
  for name in cd1.r00 cd1.r01 cd1.rar; do
    desk_verdict=$(grep -oP "^(GOOD|BAD)(?= *: ${name//./\\.}$)" <<< "$text")
    verify_verdict=$(grep -oP "^Checking file ${name//./\\.} \.\.\. \K(GOOD|BAD)" <<< "$verify_out")
    [[ -n "$desk_verdict" && "$desk_verdict" == "$verify_verdict" ]] ||
      fail "$name: sfvdesk says ${desk_verdict:-nothing}, sfvverify says ${verify_verdict:-nothing}"
  done
else
  echo "sfvverify not built ($verify): its comparison is skipped"
fi

echo "PASS: the single-file check gave the expected verdicts"
