#!/bin/bash
# End-to-end run of `sfvdesk --check FILE.sfv`: the real sfvdesk under Xvfb
# must come up in the check-release mode and check the release without a
# click (a good, a bad and a missing file, in a folder with a blank in its
# name); both panes are read through the clipboard, a screenshot of the panel
# is saved, and the verdicts are compared with those of sfvverify when it is
# built.
#
# Usage: check_entry_e2e.sh <sfvdesk> <output folder> [<sfvverify>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb xdotool xclip "$E2E_IMPORT"

e2e_use_work_dir "$out/check-entry-e2e"
work=$E2E_WORK
E2E_CLICK_PAUSE=0.3
release="$work/My Release"
e2e_make_small_release "$release"

e2e_start_display

# A path relative to the folder the program starts in, as a shell would pass it.
e2e_start_desk "$work" --check "My Release/release.sfv"
e2e_wait_main_window

# Status2 at 300, 180 and Status2b at 300, 320. Nothing but a pane is clicked: the run
# must have started by itself. The pane shows "Status: Ready..." before the run as well,
# so its end is known by the summary line.
e2e_wait_for_text 300 180 '^\[ [0-9]+ files processed \]' 60 || e2e_fail "the check did not run"
e2e_wait_for_text 300 180 '^Status: Ready\.\.\.$' 20 || e2e_fail "the check did not end"
log=$(e2e_copy_text 300 180)
listed=$(e2e_copy_text 300 320)
sfv_field=$(e2e_copy_text 490 25)
echo "--- Status2"
echo "$log"
echo "--- Status2b"
echo "$listed"
echo "--- ChA_SFV_FN_Edit: $sfv_field"

[[ $sfv_field == "$release/release.sfv" ]] || e2e_fail "the SFV field holds '$sfv_field'"
grep -qF 'Processing SFV file release.sfv...' <<< "$log" || e2e_fail "no processing line"
e2e_expect_small_release_panes "$log" "$listed"

e2e_click 300 180  # a click in each pane clears the selection made to read it
e2e_click 300 320
e2e_move 100 200
sleep 0.3
shot=$out/check_entry_after_run.png
e2e_window_shot "$shot" 689x435
echo "screenshot: $shot"

if [[ -x "$verify" ]]; then
  # Plain, sfvverify says GOOD! or BAD! per file; quiet, it says BAD: or MISSING: per
  # failed file.
  echo "--- sfvverify"
  verify_out=$(cd "$release" && "$verify" release.sfv || true)
  verify_quiet=$(cd "$release" && "$verify" -q release.sfv || true)
  echo "$verify_out"
  echo "$verify_quiet"
  declare -A desk_word=([GOOD]=GOOD [BAD]=BAD [MiSSiNG]=MISSING)
  for name in cd1.r00 cd1.r01 cd1.r02; do
    pattern=${name//./\\.}
    desk_verdict=$(grep -oP "^$pattern \.\.\. .* -> +(file is )?\K(GOOD|BAD|MiSSiNG)$" \
      <<< "$log" || true)
    desk_verdict=${desk_word[${desk_verdict:-none}]:-}
    verify_verdict=$(grep -oP "^(BAD|MISSING)(?=: (.*/)?$pattern$)" <<< "$verify_quiet" || true)
    if [[ -z "$verify_verdict" ]]; then
      verify_verdict=$(grep -oP "^Checking file $pattern \.\.\. \KGOOD(?=!)" <<< "$verify_out" ||
        true)
    fi
    [[ -n "$desk_verdict" && "$desk_verdict" == "$verify_verdict" ]] ||
      e2e_fail "$name: sfvdesk says ${desk_verdict:-nothing}, sfvverify says ${verify_verdict:-nothing}"
  done
else
  echo "sfvverify not built ($verify): its comparison is skipped"
fi
kill -0 "$desk_pid" 2> /dev/null || e2e_fail "sfvdesk ended during the test"

echo "PASS: sfvdesk --check checked the release at once"
