#!/bin/bash
# End-to-end run of the start-up entries under a window manager (openbox), in a
# UTF-8 locale: a box raised at start-up (`--check` on a missing path, on a
# folder) stands above the main window in the window manager's stacking order
# as a box transient for it, not a modal one; names whose bytes are not UTF-8, passed as a
# file manager passes them, reach the window: `--check` checks the release they
# name, `--check-files` with the release's SFV file among the files checks the
# others against it. Screenshots of the box over the window and of the checked
# files are saved.
#
# Usage: startup_entry_e2e.sh <sfvdesk> <output folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb openbox xdotool xprop xclip "$E2E_IMPORT"

e2e_use_work_dir "$out/startup-entry-e2e"
work=$E2E_WORK
E2E_SHOTS=$out
E2E_CLICK_PAUSE=0.3
export LC_ALL=C.UTF-8
release="$work/rel"
mkdir -p "$release" "$work/folder"
# Latin-1 names: bytes 0xE9, 0xFF and 0xFE are no UTF-8.
printf '123456789' > "$release/caf"$'\xe9'".r00"  # CRC CBF43926
printf 'damaged' > "$release/caf"$'\xe9'".r01"
printf 'caf\xe9.r00 CBF43926\r\ncaf\xe9.r01 CBF43926\r\n' > "$release/bad"$'\xff\xfe'".sfv"

e2e_start_display
e2e_use_private_runtime_dir
unset DBUS_SESSION_BUS_ADDRESS
openbox --sm-disable > "$work/openbox.log" 2>&1 &
e2e_track_pid $!
E2E_LOGS+=("$work/openbox.log")
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'; }
e2e_wait_until "openbox did not start" wm_running

hex_id() { printf '0x%x' "$1"; }
# The place of a window in the stacking order, bottom first; empty when it is not there.
stack_place() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' | tr -d ' ' |
    grep -nix "$(hex_id "$1")" | cut -d: -f1
}
managed() { [[ -n $(stack_place "$1") ]]; }

stop_desk() {
  kill "$desk_pid"
  wait "$desk_pid" 2> /dev/null || true
  desk_pid=""
}

# A start-up box over the main window: `sfvdesk --check <path>` says the SFV file was not
# found, in a box the window manager stacks above the window.
box_above_window() {
  local what=$1 path=$2 shot=$3
  e2e_start_desk "$work" --check "$path"
  e2e_wait_main_window
  e2e_wait_until "the main window is not managed ($what)" managed "$window"
  box=$(e2e_find_window '^Sorry$') || e2e_fail "no box ($what)"
  e2e_wait_until "the box is not managed ($what)" managed "$box"
  sleep 0.5  # the window manager's stacking settles
  local window_place box_place
  window_place=$(stack_place "$window")
  box_place=$(stack_place "$box")
  echo "$what: stacking $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //')," \
    "main window $(hex_id "$window") at $window_place, box $(hex_id "$box") at $box_place"
  ((box_place > window_place)) || e2e_fail "$what: the box is behind the main window"
  e2e_shot "$shot"
  echo "screenshot: $out/$shot.png"
  # Kept above the window by a transient-for hint, not by modality: the window stays usable.
  xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(hex_id "$window")" ||
    e2e_fail "$what: the box is not transient for the main window"
  if xprop -id "$box" _NET_WM_STATE | grep -q MODAL; then e2e_fail "$what: the box is modal"; fi
  e2e_answer '^Sorry$' Return
  stop_desk
}
box_above_window "missing path" nothere.sfv startup_box_missing
box_above_window "folder" folder startup_box_folder

# --check on the name that is not UTF-8, relative to the start folder: checked at once,
# no box.
e2e_start_desk "$work" --check "rel/bad"$'\xff\xfe'".sfv"
e2e_wait_main_window
e2e_wait_for_text 300 180 '^\[ [0-9]+ files processed \]' 60 ||
  e2e_fail "--check on a name that is not UTF-8 did not run"
log=$(e2e_copy_text 300 180)
echo "--- Status2"
echo "$log"
grep -qF '[ 2 files processed ] - [ 1 good ] - [ 1 bad ] - [ 0 missing ]' <<< "$log" ||
  e2e_fail "--check: wrong summary"
e2e_window_gone '^Sorry$' || e2e_fail "--check: a box says the SFV file was not found"
stop_desk

# --check-files with the release's SFV file among the files (as a file manager passes a
# selection of the whole release): the others are checked against it, it is no target.
e2e_start_desk "$work" --check-files "$release/caf"$'\xe9'".r00" "$release/caf"$'\xe9'".r01" \
  "$release/bad"$'\xff\xfe'".sfv"
e2e_wait_main_window
# Status3 at 440, 330.
e2e_wait_for_text 440 330 '^BAD' 60 || e2e_fail "--check-files did not run"
log=$(e2e_copy_text 440 330)
echo "--- Status3"
echo "$log"
grep -qE '^GOOD +: caf.\.r00$' <<< "$log" || e2e_fail "--check-files: no GOOD for caf?.r00"
grep -qE '^BAD +: caf.\.r01$' <<< "$log" || e2e_fail "--check-files: no BAD for caf?.r01"
if grep -q 'NOT LISTED' <<< "$log"; then e2e_fail "--check-files: the SFV file was a target"; fi
e2e_click 440 330
e2e_move 100 200
sleep 0.3
e2e_window_shot "$out/startup_check_files.png" 689x435
echo "screenshot: $out/startup_check_files.png"
kill -0 "$desk_pid" 2> /dev/null || e2e_fail "sfvdesk ended during the test"

echo "PASS: start-up boxes stand above the window; names that are not UTF-8 are checked"
