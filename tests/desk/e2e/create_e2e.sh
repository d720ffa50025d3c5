#!/bin/bash
# End-to-end run of the create mode: starts the real sfvdesk under Xvfb,
# chooses "Create SFV File", types the SFV name, opens a release folder in the
# folder list, adds the whole folder, writes the SFV, answers the closing box,
# saves a screenshot of the panel, and checks the SFV with sfvverify (and with
# cksfv and rhash where they are installed).
#
# Usage: create_e2e.sh <sfvdesk> <output folder> [<sfvverify>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb xdotool "$E2E_IMPORT"

e2e_use_work_dir "$out/create-e2e"
work=$E2E_WORK
release=$work/release
mkdir -p "$release"
head -c 3000000 /dev/urandom > "$release/cd1.r00"
head -c 3000000 /dev/urandom > "$release/cd1.r01"
head -c 1234567 /dev/urandom > "$release/cd1.rar"
printf '123456789' > "$release/song.mp3"

e2e_start_display

# Started in the folder above the release, so the folder list has to be used.
e2e_start_desk "$work"
e2e_wait_main_window

e2e_click 100 416      # "Create SFV File" in the command strip
e2e_click 400 24       # SFVname1
xdotool type --delay 40 "Release"
e2e_click 240 120      # the folder list ("/" at its top); the name edit loses the focus
xdotool key End        # the last entry: the one subfolder, "release"
sleep 0.2
xdotool key Return     # opens it: the file list now shows the release
sleep 0.8
e2e_click 560 112      # "Add whole directory"
e2e_click 92 372       # "Create SFV file now!"

e2e_answer '^Progress information$' Return 60
sleep 0.5

shot=$out/create_mode_after_run.png
e2e_window_shot "$shot" 689x393
echo "screenshot: $shot"

sfv=$release/release.sfv
[[ -f "$sfv" ]] || e2e_fail "no SFV file was written at $sfv"
echo "--- $sfv"
cat "$sfv"
[[ $(grep -c $'\r$' "$sfv") -eq $(wc -l < "$sfv") ]] || e2e_fail "not every line ends in CR LF"
for name in cd1.r00 cd1.r01 cd1.rar song.mp3; do
  grep -q "^$name [0-9A-F]\{8\}"$'\r$' "$sfv" || e2e_fail "no entry line for $name"
done

if [[ -x "$verify" ]]; then
  echo "--- sfvverify"
  set +e
  verify_out=$(cd "$release" && "$verify" release.sfv)
  status=$?
  set -e
  echo "$verify_out"
  [[ $status -eq 0 ]] || e2e_fail "sfvverify ended with $status"
  [[ $(grep -c 'GOOD!' <<< "$verify_out") -eq 4 ]] || e2e_fail "sfvverify did not find 4 good files"
else
  echo "sfvverify not built ($verify): its check is skipped"
fi

if command -v cksfv > /dev/null; then
  echo "--- cksfv"
  (cd "$release" && cksfv -q -f release.sfv) || e2e_fail "cksfv found a problem"
fi
if command -v rhash > /dev/null; then
  echo "--- rhash"
  (cd "$release" && rhash --skip-ok -c release.sfv) || e2e_fail "rhash found a problem"
fi

# The name decides the kind: rel.sha256 is written as sha256sum writes it.
e2e_click 400 24       # SFVname1
xdotool key ctrl+a
xdotool type --delay 40 "rel.sha256"
e2e_click 240 120      # the name edit loses the focus; the folder list keeps its folder
e2e_click 92 372       # "Create SFV file now!"
e2e_answer '^Progress information$' Return 60
list=$release/rel.sha256
[[ -f "$list" ]] || e2e_fail "no digest list was written at $list"
echo "--- $list"
cat "$list"
(cd "$release" && sha256sum -c rel.sha256) || e2e_fail "sha256sum -c found a problem"
[[ $(wc -l < "$list") -eq 4 ]] || e2e_fail "the digest list does not hold 4 lines"

echo "PASS: the create mode wrote an SFV and a SHA-256 list that check out"
