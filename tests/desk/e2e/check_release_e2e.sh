#!/bin/bash
# End-to-end run of the check-release mode: starts the real sfvdesk under
# Xvfb, chooses "Check Whole Release", types an SFV path, clicks "Perform SFV
# Check Now!", reads both panes through the clipboard and saves a screenshot
# of the panel after a run with good, bad and missing files; then starts a
# long run (a large file, read with the slowest CRC kernel) and aborts it with
# a second click on the same button.
#
# Usage: check_release_e2e.sh <sfvdesk> <output folder>
set -euo pipefail

desk=$(realpath "$1")
out=$(realpath -m "$2")

# ImageMagick itself, not a stand-in that may come first on the PATH.
import=/usr/bin/import
for tool in Xvfb xdotool xclip "$import"; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$out"
work=$out/check-release-e2e
rm -rf "$work"
mkdir -p "$work/release" "$work/long"
release=$work/release
printf '123456789' > "$release/cd1.r00"        # CRC CBF43926
printf 'damaged' > "$release/cd1.r01"
printf '; made by hand\r\ncd1.r00 CBF43926\r\ncd1.r01 0A1B2C3D\r\ncd1.r02 0A1B2C3D\r\n' \
  > "$release/release.sfv"
# A sparse 512 MiB file reads from memory; the byte-wise kernel takes seconds on it.
truncate -s 512M "$work/long/big.r00"
printf 'big.r00 00000000\r\nafter.r01 00000000\r\n' > "$work/long/long.sfv"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -f "$work/long/big.r00"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [[ -s "$work/sfvdesk.log" ]] && sed 's/^/  sfvdesk: /' "$work/sfvdesk.log"
  exit 1
}

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
unset QT_QPA_PLATFORM

(cd "$work" && ZELVO_CRC_KERNEL=bytewise exec "$desk" > "$work/sfvdesk.log" 2>&1) &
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
  sleep 0.3
}

# The text of a status pane (a point of it at 300, y), through the clipboard; empty when
# the pane changed between the selection and the copy. The xclip that empties the
# clipboard stays until another program takes it: it must not hold this output open.
pane_text() {
  printf '' | xclip -selection clipboard > /dev/null 2>&1
  click 300 "$1"
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -selection clipboard -o 2> /dev/null || true
}

# Waits until Status2 ends with "Status: Ready...".
wait_ready() {
  for _ in $(seq 1 "$1"); do
    pane_text 180 | grep -q '^Status: Ready\.\.\.$' && return 0
    sleep 0.5
  done
  return 1
}

click 324 416                 # "Check Whole Release" in the command strip
click 490 25                  # ChA_SFV_FN_Edit
xdotool type --delay 20 "$release/release.sfv"
click 430 52                  # "Perform SFV Check Now!"
wait_ready 40 || fail "the first run did not end"

log=$(pane_text 180)
listed=$(pane_text 320)
echo "--- Status2"; echo "$log"
echo "--- Status2b"; echo "$listed"
grep -qF 'cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD' <<< "$log" ||
  fail "no GOOD line"
grep -qF 'cd1.r01 ... local CRC32 = 0x' <<< "$log" || fail "no result line for cd1.r01"
grep -qF 'cd1.r02 ... local CRC32 = 00000000 ... not found ->   MiSSiNG' <<< "$log" ||
  fail "no MiSSiNG line"
grep -qF '[ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]' <<< "$log" ||
  fail "wrong summary"
grep -qF 'BAD    : cd1.r01 (filesize 7)' <<< "$listed" || fail "the bad file is not listed"
grep -qF 'MISSING: cd1.r02' <<< "$listed" || fail "the missing file is not listed"

click 300 180                 # a click in each pane clears the selection made to read it
click 300 320
xdotool mousemove "$((win_x + 100))" "$((win_y + 200))"
sleep 0.3
shot=$out/check_release_after_run.png
"$import" -window root -crop "689x435+${win_x}+${win_y}" +repage "$shot"
echo "screenshot: $shot"

# The long run: a new path, a click to start and, a moment later, one to abort.
click 490 25
xdotool key ctrl+a
xdotool type --delay 10 "$work/long/long.sfv"
click 430 52
sleep 1
shot=$out/check_release_running.png
"$import" -window root -crop "689x435+${win_x}+${win_y}" +repage "$shot"
click 430 52                  # "Abort"
wait_ready 60 || fail "the aborted run did not end"
log=$(pane_text 180)
echo "--- Status2 after the abort"; echo "$log"
grep -qF 'big.r00 ... local CRC32 = 0x' <<< "$log" || fail "the big file was not finished"
grep -qF 'after.r01' <<< "$log" && fail "a line after the abort was checked"
grep -qF '[ 1 files processed ]' <<< "$log" || fail "wrong summary after the abort"
kill -0 "${pids[1]}" 2> /dev/null || fail "sfvdesk ended during the test"

echo "PASS: the check-release mode checked a release and aborted a long run"
