#!/bin/bash
# How a create run of the real sfvdesk ends, under Xvfb:
#  1. a double-click on "Create SFV file now!" (xdotool click --repeat 2) starts
#     one run and does not abort it: the closing box comes and the SFV lists
#     every file;
#  2. SIGTERM during a run inside a large file ends the program at once: no
#     temporary SFV is left and the older SFV stays as it was.
# The large file is sparse, so it costs no disk space.
#
# Usage: create_run_end_e2e.sh <sfvdesk> <output folder>
set -euo pipefail

desk=$(realpath "$1")
out=$(realpath -m "$2")

for tool in Xvfb xdotool truncate; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

mkdir -p "$out"
work=$out/create-run-end-e2e
rm -rf "$work"
mkdir -p "$work/release"
release=$work/release
truncate -s 1G "$release/cd1.r00"
printf '123456789' > "$release/cd1.r01"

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

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
unset QT_QPA_PLATFORM

desk_pid=
win_x=0
win_y=0
# Starts sfvdesk in the release folder and waits for its window.
start_desk() {
  (cd "$release" && exec "$desk" > "$work/sfvdesk.log" 2>&1) &
  desk_pid=$!
  pids+=("$desk_pid")
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$desk_pid" --name '^Zelvo v1\.2$' |
    head -n 1) || fail "the main window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X
  win_y=$Y
}

move() { xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"; }
click() {
  move "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.4
}

# Create mode, the SFV name, and the whole release folder in the list.
prepare_run() {
  click 100 416 # "Create SFV File"
  click 400 24  # SFVname1
  xdotool type --delay 40 "Release"
  click 560 112 # "Add whole directory" (the name edit loses the focus)
}

# 1. The double-click.
start_desk
prepare_run
move 92 372 # "Create SFV file now!"; the Abort button takes its place in the run
sleep 0.3
xdotool click --repeat 2 --delay 80 1
timeout 60 xdotool search --sync --onlyvisible --name '^Progress information$' > /dev/null ||
  fail "no closing box: the second click of the double-click aborted the run"
sfv=$release/release.sfv
grep -q $'^cd1\\.r00 [0-9A-F]\\{8\\}\r$' "$sfv" || fail "no entry line for cd1.r00"
grep -q $'^cd1\\.r01 CBF43926\r$' "$sfv" || fail "no entry line for cd1.r01: the run was aborted"
echo "double-click: one run, not aborted"
kill "$desk_pid"
wait "$desk_pid" 2> /dev/null || true

# 2. SIGTERM inside the large file. The older SFV is made after the folder was
# added, so it is not one of the listed files.
rm "$sfv"
truncate -s 16G "$release/cd1.r00"
start_desk
prepare_run
printf 'older\r\n' > "$sfv"
click 92 372
for _ in $(seq 1 50); do
  compgen -G "$release/.zelvo-*.part" > /dev/null && break
  sleep 0.1
done
compgen -G "$release/.zelvo-*.part" > /dev/null || fail "the run did not start"
sleep 0.5
kill -TERM "$desk_pid"
for _ in $(seq 1 30); do
  kill -0 "$desk_pid" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$desk_pid" 2> /dev/null && fail "sfvdesk still runs 3 s after SIGTERM"
wait "$desk_pid" && status=0 || status=$?
[[ $status -eq 0 ]] || fail "sfvdesk ended with status $status"
compgen -G "$release/.zelvo-*.part" > /dev/null && fail "the temporary SFV was left behind"
[[ $(cat "$sfv") == $'older\r' ]] || fail "the older SFV was changed"
echo "SIGTERM: the run ended inside the file, the older SFV kept"

echo "PASS: a double-click starts one run; SIGTERM ends it cleanly"
