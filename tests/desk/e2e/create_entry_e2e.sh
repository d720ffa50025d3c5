#!/bin/bash
# End-to-end run of `sfvdesk --create PATH...` under Xvfb, started twice:
#  1. with a release folder: one volume question for its two files outside a
#     RAR or MP3 set (answered Yes), the SFV name preset to Album/Album.sfv,
#     every file in the list and nothing written until "Create SFV file now!"
#     is clicked; the written SFV is checked (CRCs, sfvverify, cksfv, rhash);
#  2. with two files from two folders: the name preset in the folder of the
#     first, the one asked file left out (No), the SFV written there.
# The question and both panels after the run are saved as screenshots.
#
# Usage: create_entry_e2e.sh <sfvdesk> <output folder> [<sfvverify>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

e2e_take_arguments "$@"

e2e_require_tools Xvfb xdotool xclip gzip "$E2E_IMPORT"

e2e_use_unmarked_work_dir "$out/create-entry-e2e"
work=$E2E_WORK
E2E_SHOTS=$out
album=$work/Album
set_dir=$work/Set
mkdir -p "$album" "$set_dir"
head -c 3000000 /dev/urandom > "$album/cd1.r00"
head -c 3000000 /dev/urandom > "$album/cd1.r01"
printf '123456789' > "$album/song.mp3"
printf 'about the album\r\n' > "$album/album.nfo"
head -c 5000 /dev/urandom > "$album/cover.jpg"
head -c 100000 /dev/urandom > "$set_dir/cd2.r00"

# Places in the create panel.
name_field=(400 24)
list_first=(400 182)
status_pane=(400 330)
create_button=(92 372)

# The entries of the file list, one a line: the first clicked, each copied with Ctrl+C.
list_entries() {
  local count=$1 i
  e2e_click "${list_first[@]}"
  for ((i = 0; i < count; i++)); do
    copied_by_key
    xdotool key Down
  done
}

# The text of the control that has the keyboard, copied with Ctrl+C.
copied_by_key() {
  e2e_clear_clipboard
  xdotool key ctrl+c
  e2e_clipboard
}

# Clicks "Create SFV file now!", answers the closing box and saves the panel as <name>.png.
create_now() {
  e2e_click "${create_button[@]}"
  e2e_answer '^Progress information$' Return 60
  e2e_move 100 200
  sleep 0.3
  local shot=$out/$1.png
  e2e_window_shot "$shot" 689x393
  echo "screenshot: $shot"
}

# Checks the SFV against the files beside it: CR LF line ends, one line per name with
# its CRC, nothing else listed; then sfvverify, cksfv and rhash where they are there.
check_sfv() {
  local sfv=$1
  shift
  local folder entries expected name
  folder=$(dirname "$sfv")
  [[ -f "$sfv" ]] || e2e_fail "no SFV file was written at $sfv"
  echo "--- $sfv"
  cat "$sfv"
  [[ $(grep -c $'\r$' "$sfv") -eq $(wc -l < "$sfv") ]] || e2e_fail "not every line ends in CR LF"
  entries=$(grep -v '^;' "$sfv" | tr -d '\r' | sort)
  expected=$(for name in "$@"; do echo "$name $(e2e_crc_of "$folder/$name")"; done | sort)
  [[ $entries == "$expected" ]] || e2e_fail "the entry lines of $sfv are not those of: $*"

  if [[ -x "$verify" ]]; then
    local verify_out status
    set +e
    verify_out=$(cd "$folder" && "$verify" "$(basename "$sfv")")
    status=$?
    set -e
    echo "--- sfvverify"
    echo "$verify_out"
    [[ $status -eq 0 ]] || e2e_fail "sfvverify ended with $status"
    [[ $(grep -c 'GOOD!' <<< "$verify_out") -eq $# ]] || e2e_fail "sfvverify did not find $# good"
  else
    echo "sfvverify not built ($verify): its check is skipped"
  fi
  if command -v cksfv > /dev/null; then
    (cd "$folder" && cksfv -q -f "$(basename "$sfv")") || e2e_fail "cksfv found a problem"
  fi
  if command -v rhash > /dev/null; then
    (cd "$folder" && rhash --skip-ok -c "$(basename "$sfv")") || e2e_fail "rhash found a problem"
  fi
}

e2e_start_display

# 1. A folder, given as a path relative to the folder the program starts in.
e2e_start_desk "$work" --create Album
e2e_wait_main_window --pid "$desk_pid"
# The question's text is not readable from outside (only a look at the screenshot
# shows it); that one box comes and adds the two files is checked.
e2e_focus_window '^Create SFV File$'
e2e_shot create_entry_question
e2e_answer '^Create SFV File$' y

# The field is read through a click into it; the click on the list that follows takes
# the focus away again, which must leave the preset name as it is.
name=$(e2e_copy_text "${name_field[@]}")
[[ $name == "$album/Album.sfv" ]] || e2e_fail "the SFV name field holds '$name'"
files=(album.nfo cd1.r00 cd1.r01 cover.jpg song.mp3)
entries=$(list_entries 5)
echo "--- the list"
echo "$entries"
[[ $entries == "$(printf '%s\n' "${files[@]/#/$album/}")" ]] ||
  e2e_fail "the list does not hold the folder's files"
e2e_window_gone '^Create SFV File$' || e2e_fail "a second question was asked"
status=$(e2e_copy_text "${status_pane[@]}")
echo "--- Status1"
echo "$status"
[[ $(grep '^Output filename' <<< "$status") == "Output filename -> $album/Album.sfv" ]] ||
  e2e_fail "the pane does not show the preset name, once"
[[ $(ls -A "$album" | sort) == "$(printf '%s\n' "${files[@]}")" ]] ||
  e2e_fail "something was written before the click: $(ls -A "$album")"

create_now create_entry_folder
check_sfv "$album/Album.sfv" "${files[@]}"
kill "$desk_pid"
wait "$desk_pid" 2> /dev/null || true

# 2. Two files in two folders, given as absolute paths as the file managers give them.
e2e_start_desk "$work" --create "$set_dir/cd2.r00" "$album/cover.jpg"
e2e_wait_main_window --pid "$desk_pid"
e2e_answer '^Create SFV File$' Return  # No, the default button: cover.jpg is left out
name=$(e2e_copy_text "${name_field[@]}")
[[ $name == "$set_dir/Set.sfv" ]] || e2e_fail "the SFV name field holds '$name'"
entries=$(list_entries 1)
[[ $entries == "$set_dir/cd2.r00" ]] || e2e_fail "the list holds '$entries'"
[[ $(ls -A "$set_dir") == cd2.r00 ]] || e2e_fail "something was written before the click"
create_now create_entry_files
check_sfv "$set_dir/Set.sfv" cd2.r00
kill -0 "$desk_pid" 2> /dev/null || e2e_fail "sfvdesk ended during the test"

echo "PASS: sfvdesk --create filled the create mode and wrote an SFV that checks out"
