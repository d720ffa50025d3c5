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
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb xdotool xclip "$E2E_IMPORT"

e2e_use_work_dir "$out/check-release-e2e"
work=$E2E_WORK
E2E_CLICK_PAUSE=0.3
mkdir -p "$work/release" "$work/long"
release=$work/release
e2e_make_small_release "$release"
# A sparse 2 GiB file reads from memory; the byte-wise kernel on one CPU takes
# seconds on it, so the abort comes while it is read, however loaded the machine.
truncate -s 2G "$work/long/big.r00"
E2E_REMOVE_AT_EXIT+=("$work/long/big.r00")
printf 'big.r00 00000000\r\nafter.r01 00000000\r\n' > "$work/long/long.sfv"

e2e_start_display

ZELVO_CRC_KERNEL=bytewise e2e_start_desk "$work"
taskset -p -c 0 "$desk_pid" > /dev/null  # its readers, started later, stay on that CPU
e2e_wait_main_window

# The text of a status pane, through a point of it at 300, y.
pane_text() { e2e_copy_text 300 "$1"; }

# Waits until Status2 ends with "Status: Ready...".
wait_ready() { e2e_wait_for_text 300 180 '^Status: Ready\.\.\.$' "$1"; }

e2e_click 324 416             # "Check Whole Release" in the command strip
e2e_click 490 25              # ChA_SFV_FN_Edit
xdotool type --delay 20 "$release/release.sfv"
e2e_click 430 52              # "Perform SFV Check Now!"
wait_ready 40 || e2e_fail "the first run did not end"

log=$(pane_text 180)
listed=$(pane_text 320)
echo "--- Status2"; echo "$log"
echo "--- Status2b"; echo "$listed"
e2e_expect_small_release_panes "$log" "$listed"

e2e_click 300 180             # a click in each pane clears the selection made to read it
e2e_click 300 320
e2e_move 100 200
sleep 0.3
shot=$out/check_release_after_run.png
e2e_window_shot "$shot" 689x435
echo "screenshot: $shot"

# The long run: a new path, a click to start and, a moment later, one to abort.
e2e_click 490 25
xdotool key ctrl+a
xdotool type --delay 10 "$work/long/long.sfv"
e2e_click 430 52
e2e_wait_for_text 300 180 '^Processing big\.r00\.\.\.$' || e2e_fail "the long run did not start"
shot=$out/check_release_running.png
e2e_window_shot "$shot" 689x435
e2e_click 430 52              # "Abort"
wait_ready 60 || e2e_fail "the aborted run did not end"
log=$(pane_text 180)
echo "--- Status2 after the abort"; echo "$log"
grep -qF 'big.r00 ... local CRC32 = 0x' <<< "$log" || e2e_fail "the big file was not finished"
grep -qF 'after.r01' <<< "$log" && e2e_fail "a line after the abort was checked"
grep -qF '[ 1 files processed ]' <<< "$log" || e2e_fail "wrong summary after the abort"
kill -0 "$desk_pid" 2> /dev/null || e2e_fail "sfvdesk ended during the test"

echo "PASS: the check-release mode checked a release and aborted a long run"
