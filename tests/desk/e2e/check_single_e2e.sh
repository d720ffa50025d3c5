#!/bin/bash
# End-to-end run of the single-file check: starts the real sfvdesk under Xvfb,
# chooses "Check Single File(s)", picks the SFV in the file dialog (the browser
# moves to its folder), adds the whole folder (answering the two questions),
# clicks "Check Now!", reads the results from the pane, saves a screenshot of
# the panel, and compares the verdicts with those of sfvverify when it is built.
#
# Usage: check_single_e2e.sh <sfvdesk> <output folder> [<sfvverify>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb xdotool xclip gzip "$E2E_IMPORT"

e2e_use_unmarked_work_dir "$out/check-single-e2e"
work=$E2E_WORK
release=$work/release
mkdir -p "$release"
head -c 3000000 /dev/urandom > "$release/cd1.r00"
head -c 3000000 /dev/urandom > "$release/cd1.r01"
head -c 1234567 /dev/urandom > "$release/cd1.rar"
head -c 1000 /dev/urandom > "$release/extra.r02"
printf 'not part of the release\n' > "$release/notes.txt"

sfv=$release/release.sfv
{
  printf '; made for the end-to-end test\n'
  for name in cd1.r00 cd1.r01 cd1.rar; do printf '%s %s\n' "$name" "$(e2e_crc_of "$release/$name")"; done
} > "$sfv"  # LF line ends: the run repairs them
# cd1.r01 is damaged after its CRC was taken.
printf 'X' | dd of="$release/cd1.r01" bs=1 seek=1000 conv=notrunc status=none

e2e_start_display

# Started in the folder above the release, so the SFV's choice has to move the browser.
e2e_start_desk "$work"
e2e_wait_main_window

# The text of Status3: selected with Ctrl+A, which also sets the X primary selection.
pane_text() {
  e2e_click 440 330
  xdotool key ctrl+a
  sleep 0.2
  timeout 5 xclip -o -selection primary 2> /dev/null || true
}

e2e_click 568 416  # "Check Single File(s)" in the command strip
e2e_click 245 35   # "SFV File..."
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Select SFV File$' | head -n 1) ||
  e2e_fail "the file dialog did not appear"
sleep 0.5
xdotool windowactivate --sync "$dialog" 2> /dev/null || xdotool windowfocus --sync "$dialog" || true
xdotool type --delay 20 "$sfv"  # the file name field has the focus, "*.sfv" selected
e2e_answer '^Select SFV File$' Return

e2e_click 596 76            # "Add whole directory": the files beside the SFV
e2e_answer '^notes\.txt$' y     # added anyway: it will be NOT LISTED
e2e_answer '^release\.sfv$' Return  # No, the default button
e2e_click 596 168           # "Check Now!"

text=""
for _ in $(seq 1 60); do
  text=$(pane_text)
  [[ $text == *"files tested ]"* ]] && break
  sleep 0.5
done
echo "--- Status3"
echo "$text"
e2e_click 440 300  # a plain click ends the selection, so the screenshot shows the pane as it is
shot=$out/check_single_after_run.png
e2e_window_shot "$shot" 689x393
echo "screenshot: $shot"

expected=$(printf '%s\n' \
  'GOOD      : cd1.r00' \
  'BAD       : cd1.r01' \
  'GOOD      : cd1.rar' \
  'NOT LISTED: extra.r02' \
  'NOT LISTED: notes.txt' \
  '' \
  '[ 5 files tested ] - [ 2 good ] - [ 3 bad/not listed ]')
[[ $text == "$expected" ]] || e2e_fail "the pane does not show the expected results"
[[ $(grep -c $'\r$' "$sfv") -eq $(wc -l < "$sfv") ]] || e2e_fail "the SFV's line ends were not repaired"

if [[ -x "$verify" ]]; then
  echo "--- sfvverify"
  verify_out=$(cd "$release" && "$verify" release.sfv || true)
  echo "$verify_out"
  for name in cd1.r00 cd1.r01 cd1.rar; do
    desk_verdict=$(grep -oP "^(GOOD|BAD)(?= *: ${name//./\\.}$)" <<< "$text")
    verify_verdict=$(grep -oP "^Checking file ${name//./\\.} \.\.\. \K(GOOD|BAD)" <<< "$verify_out")
    [[ -n "$desk_verdict" && "$desk_verdict" == "$verify_verdict" ]] ||
      e2e_fail "$name: sfvdesk says ${desk_verdict:-nothing}, sfvverify says ${verify_verdict:-nothing}"
  done
else
  echo "sfvverify not built ($verify): its comparison is skipped"
fi

echo "PASS: the single-file check gave the expected verdicts"
