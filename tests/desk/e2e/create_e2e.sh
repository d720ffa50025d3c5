#!/bin/bash
# End-to-end run of the create mode: starts the real sfvdesk under Xvfb,
# chooses "Create SFV File", types the SFV name, opens a release folder in the
# folder list, adds the whole folder, writes the SFV, answers the closing box,
# saves a screenshot of the panel, and checks the SFV with sfvverify (and with
# cksfv and rhash where they are installed).
#
# Usage: create_e2e.sh <sfvdesk> <output folder> [<sfvverify>]
set -euo pipefail

desk=$(realpath "$1")
out=$(realpath -m "$2")
verify=${3:-}
[[ -n "$verify" ]] && verify=$(realpath -m "$verify")

# ImageMagick itself, not a stand-in that may come first on the PATH.
import=/usr/bin/import
for tool in Xvfb xdotool "$import"; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$out"
work=$out/create-e2e
rm -rf "$work"
mkdir -p "$work"
release=$work/release
mkdir -p "$release"
head -c 3000000 /dev/urandom > "$release/cd1.r00"
head -c 3000000 /dev/urandom > "$release/cd1.r01"
head -c 1234567 /dev/urandom > "$release/cd1.rar"
printf '123456789' > "$release/song.mp3"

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

# Started in the folder above the release, so the folder list has to be used.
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

click 100 416          # "Create SFV File" in the command strip
click 400 24           # SFVname1
xdotool type --delay 40 "Release"
click 240 120          # the folder list ("/" at its top); the name edit loses the focus
xdotool key End        # the last entry: the one subfolder, "release"
sleep 0.2
xdotool key Return     # opens it: the file list now shows the release
sleep 0.8
click 560 112          # "Add whole directory"
click 92 372           # "Create SFV file now!"

box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Progress information$' | head -n 1) ||
  fail "the closing box did not appear"
sleep 0.5
xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box" || true
xdotool key Return
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --name '^Progress information$' > /dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Progress information$' > /dev/null 2>&1 &&
  fail "the closing box did not close on Return"
sleep 0.5

shot=$out/create_mode_after_run.png
"$import" -window root -crop "689x393+${win_x}+${win_y}" +repage "$shot"
echo "screenshot: $shot"

sfv=$release/release.sfv
[[ -f "$sfv" ]] || fail "no SFV file was written at $sfv"
echo "--- $sfv"
cat "$sfv"
[[ $(grep -c $'\r$' "$sfv") -eq $(wc -l < "$sfv") ]] || fail "not every line ends in CR LF"
for name in cd1.r00 cd1.r01 cd1.rar song.mp3; do
  grep -q "^$name [0-9A-F]\{8\}"$'\r$' "$sfv" || fail "no entry line for $name"
done

if [[ -x "$verify" ]]; then
  echo "--- sfvverify"
  set +e
  verify_out=$(cd "$release" && "$verify" release.sfv)
  status=$?
  set -e
  echo "$verify_out"
  [[ $status -eq 0 ]] || fail "sfvverify ended with $status"
  [[ $(grep -c 'GOOD!' <<< "$verify_out") -eq 4 ]] || fail "sfvverify did not find 4 good files"
else
  echo "sfvverify not built ($verify): its check is skipped"
fi

if command -v cksfv > /dev/null; then
  echo "--- cksfv"
  (cd "$release" && cksfv -q -f release.sfv) || fail "cksfv found a problem"
fi
if command -v rhash > /dev/null; then
  echo "--- rhash"
  (cd "$release" && rhash --skip-ok -c release.sfv) || fail "rhash found a problem"
fi

echo "PASS: the create mode wrote an SFV that checks out"
