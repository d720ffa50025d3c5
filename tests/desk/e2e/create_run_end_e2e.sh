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
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb xdotool truncate

e2e_use_work_dir "$out/create-run-end-e2e"
work=$E2E_WORK
mkdir -p "$work/release"
release=$work/release
truncate -s 1G "$release/cd1.r00"
printf '123456789' > "$release/cd1.r01"

e2e_start_display

# Starts sfvdesk in the release folder and waits for its window.
start_desk() {
  e2e_start_desk "$release"
  e2e_wait_main_window --pid "$desk_pid"
}

# Create mode, the SFV name, and the whole release folder in the list.
prepare_run() {
  e2e_click 100 416 # "Create SFV File"
  e2e_click 400 24  # SFVname1
  xdotool type --delay 40 "Release"
  e2e_click 560 112 # "Add whole directory" (the name edit loses the focus)
}

# 1. The double-click.
start_desk
prepare_run
e2e_move 92 372 # "Create SFV file now!"; the Abort button takes its place in the run
sleep 0.3
xdotool click --repeat 2 --delay 80 1
timeout 60 xdotool search --sync --onlyvisible --name '^Progress information$' > /dev/null ||
  e2e_fail "no closing box: the second click of the double-click aborted the run"
sfv=$release/release.sfv
grep -q $'^cd1\\.r00 [0-9A-F]\\{8\\}\r$' "$sfv" || e2e_fail "no entry line for cd1.r00"
grep -q $'^cd1\\.r01 CBF43926\r$' "$sfv" || e2e_fail "no entry line for cd1.r01: the run was aborted"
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
e2e_click 92 372
for _ in $(seq 1 50); do
  compgen -G "$release/.zelvo-*.part" > /dev/null && break
  sleep 0.1
done
compgen -G "$release/.zelvo-*.part" > /dev/null || e2e_fail "the run did not start"
sleep 0.5
kill -TERM "$desk_pid"
for _ in $(seq 1 30); do
  kill -0 "$desk_pid" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$desk_pid" 2> /dev/null && e2e_fail "sfvdesk still runs 3 s after SIGTERM"
wait "$desk_pid" && status=0 || status=$?
[[ $status -eq 0 ]] || e2e_fail "sfvdesk ended with status $status"
compgen -G "$release/.zelvo-*.part" > /dev/null && e2e_fail "the temporary SFV was left behind"
[[ $(cat "$sfv") == $'older\r' ]] || e2e_fail "the older SFV was changed"
echo "SIGTERM: the run ended inside the file, the older SFV kept"

echo "PASS: a double-click starts one run; SIGTERM ends it cleanly"
