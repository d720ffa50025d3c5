# Shared set-up of the sfvdesk end-to-end scripts; sourced, not run:
#   source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
#
# Sourcing it installs an exit trap that ends every tracked process and removes
# the paths queued for removal. The functions keep their state in globals:
#   E2E_WORK      the test's work folder (e2e_use_work_dir / e2e_use_temp_work_dir)
#   E2E_DESK      the sfvdesk program that e2e_start_desk runs
#   E2E_SHOTS     the folder e2e_shot saves into
#   E2E_LOGS      extra logs e2e_fail prints besides sfvdesk's own
#   E2E_CLICK_PAUSE  seconds e2e_click waits after the click (0.4)
#   desk_pid      the sfvdesk last started by e2e_start_desk
#   window, win_x, win_y   the main window and its client area's top left
#                 (X, Y, WIDTH, HEIGHT as xdotool reports them are set too)
#   box           the window e2e_focus_window (and e2e_answer) last gave the keyboard

# ImageMagick itself, not a stand-in that may come first on the PATH.
E2E_IMPORT=/usr/bin/import
E2E_CONVERT=/usr/bin/convert

E2E_WORK=""
E2E_DESK=""
E2E_SHOTS=""
E2E_LOGS=()
E2E_CLICK_PAUSE=0.4
E2E_PIDS=()
E2E_REMOVE_AT_EXIT=()
desk_pid=""
window=""
box=""
win_x=0
win_y=0

# Ends the test as skipped (exit 77) when one of the named programs is missing.
e2e_require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "SKIP: $tool is not installed"
      exit 77
    fi
  done
}

# Ends every tracked process, the last started first, and removes the queued paths;
# runs at exit.
e2e_cleanup() {
  set +e
  local i
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do kill "${E2E_PIDS[i]}" 2> /dev/null; done
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do wait "${E2E_PIDS[i]}" 2> /dev/null; done
  ((${#E2E_REMOVE_AT_EXIT[@]})) && rm -rf "${E2E_REMOVE_AT_EXIT[@]}"
  return 0
}
trap e2e_cleanup EXIT

# Has the given process ended at exit.
e2e_track_pid() { E2E_PIDS+=("$1"); }

# Prints the message and the logs (sfvdesk's first), then ends the test as failed.
e2e_fail() {
  echo "FAIL: $*"
  local log
  for log in "$E2E_WORK/sfvdesk.log" "${E2E_LOGS[@]}"; do
    [[ -s "$log" ]] && sed "s|^|  $(basename "$log" .log): |" "$log"
  done
  exit 1
}

# Makes the given folder the work folder, empty.
e2e_use_work_dir() {
  E2E_WORK=$1
  rm -rf "$E2E_WORK"
  mkdir -p "$E2E_WORK"
}

# Makes a new temporary folder the work folder; it is removed at exit.
e2e_use_temp_work_dir() {
  E2E_WORK=$(mktemp -d)
  E2E_REMOVE_AT_EXIT+=("$E2E_WORK")
}

# Makes the given folder the work folder, empty, unless its path holds ".0", ".R" or
# ".M" in any letter case: the adding questions look at the whole path, so in such a
# place they would ask nothing. A temporary work folder is used then.
e2e_use_unmarked_work_dir() {
  local upper=${1^^}
  if [[ $upper == *.0* || $upper == *.R* || $upper == *.M* ]]; then
    e2e_use_temp_work_dir
  else
    e2e_use_work_dir "$1"
  fi
}

# Runs the command until it succeeds, for at most 10 seconds; fails the test with the
# given text when it never does.
e2e_wait_until() {
  local what=$1
  shift
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  e2e_fail "$what"
}

# The arguments of every script, <sfvdesk> <output folder> [<sfvverify>]: sets
# desk, out and verify (empty when not given) as absolute paths, points
# E2E_DESK at the program and makes the output folder.
e2e_take_arguments() {
  desk=$(realpath "$1")
  out=$(realpath -m "$2")
  verify=${3:-}
  [[ -z "$verify" ]] || verify=$(realpath -m "$verify")
  E2E_DESK=$desk
  mkdir -p "$out"
}

# The file's CRC-32 as eight upper-case digits: gzip keeps it in its trailer
# (little-endian).
e2e_crc_of() {
  gzip -c "$1" | tail -c 8 | od -An -tx4 -N4 | tr -d ' \n' | tr a-f A-F
}

# Starts a private Xvfb display (it picks a free number and writes it to fd 5) and
# points DISPLAY at it, with Qt on its X11 platform.
e2e_start_display() {
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5> "$E2E_WORK/display" \
    > "$E2E_WORK/xvfb.log" 2>&1 &
  e2e_track_pid $!
  e2e_wait_until "Xvfb did not start" test -s "$E2E_WORK/display"
  local number
  number=$(head -n 1 "$E2E_WORK/display")
  export DISPLAY=":$number"
  unset QT_QPA_PLATFORM
}

# A private XDG runtime folder inside the work folder.
e2e_use_private_runtime_dir() {
  export XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Starts sfvdesk in the given folder with the given arguments; its output goes to
# sfvdesk.log in the work folder.
e2e_start_desk() {
  local dir=$1
  shift
  (cd "$dir" && exec "$E2E_DESK" "$@" >> "$E2E_WORK/sfvdesk.log" 2>&1) &
  desk_pid=$!
  e2e_track_pid "$desk_pid"
}

# Prints the id of the first visible window whose title matches, waiting up to 30 s;
# further arguments narrow the search (e.g. --pid N). Fails (status) on a timeout.
e2e_find_window() {
  local title=$1
  shift
  timeout 30 xdotool search --sync --onlyvisible "$@" --name "$title" | head -n 1
}

# True while no visible window has a matching title.
e2e_window_gone() { ! xdotool search --onlyvisible --name "$1" > /dev/null 2>&1; }

# Waits for the main window (further arguments narrow the search) and reads its place.
e2e_wait_main_window() {
  window=$(e2e_find_window '^Zelvo v1\.2$' "$@") || e2e_fail "the main window did not appear"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  win_x=$X
  win_y=$Y
}

# Moves the mouse to a point given relative to the main window's client area. Not
# --sync: that waits some 15 s when the pointer is already there.
e2e_move() { xdotool mousemove "$((win_x + $1))" "$((win_y + $2))"; }

# Clicks at a point given relative to the main window's client area.
e2e_click() {
  e2e_move "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep "$E2E_CLICK_PAUSE"
}

# Saves a screenshot of the whole screen as <name>.png in the screenshot folder.
e2e_shot() { "$E2E_IMPORT" -window root "$E2E_SHOTS/$1.png"; }

# Saves a screenshot of the main window's client area, <width>x<height> from its top left.
e2e_window_shot() {
  "$E2E_IMPORT" -window root -crop "$2+${win_x}+${win_y}" +repage "$1"
}

# The colour of one screen pixel, as rrggbb.
e2e_pixel() {
  "$E2E_IMPORT" -window root -crop "1x1+$1+$2" +repage "$E2E_WORK/pixel.png"
  "$E2E_CONVERT" "$E2E_WORK/pixel.png" -format '%[hex:p{0,0}]' info: | cut -c1-6 | tr 'A-F' 'a-f'
}

# Waits until the screen pixel x, y has one of the given colours (space-separated).
e2e_wait_for_pixel() {
  local x=$1 y=$2 colours=$3 what=$4 seen=""
  for _ in $(seq 100); do
    seen=$(e2e_pixel "$x" "$y")
    [[ " $colours " == *" $seen "* ]] && return 0
    sleep 0.1
  done
  e2e_fail "$what: pixel $x,$y is $seen, not one of $colours"
}

# Waits up to the given seconds (30) for a visible window whose title matches and gives
# it the keyboard; leaves its id in `box`. Fails the test when none appears.
e2e_focus_window() {
  box=$(timeout "${2:-30}" xdotool search --sync --onlyvisible --name "$1" | head -n 1) ||
    e2e_fail "no window titled $1 appeared"
  sleep 0.3
  xdotool windowactivate --sync "$box" 2> /dev/null || xdotool windowfocus --sync "$box" || true
}

# Waits for a window whose title matches (within the given seconds, 30), gives it the
# keyboard, presses the key and waits until the window is gone.
e2e_answer() {
  local title=$1 key=$2
  e2e_focus_window "$title" "${3:-30}"
  xdotool key "$key"
  for _ in $(seq 1 50); do
    e2e_window_gone "$title" && return 0
    sleep 0.1
  done
  e2e_fail "the window titled $title did not close"
}

# Empties the clipboard. The xclip that does it stays until another program takes the
# clipboard: it must not hold the caller's output open.
e2e_clear_clipboard() { printf '' | xclip -selection clipboard > /dev/null 2>&1; }

# Prints the clipboard's text once it has some, waiting up to 3 seconds; nothing if
# it stays empty.
e2e_clipboard() {
  local text=""
  for _ in $(seq 1 30); do
    text=$(timeout 5 xclip -selection clipboard -o 2> /dev/null || true)
    [[ -n "$text" ]] && break
    sleep 0.1
  done
  printf '%s\n' "$text"
}

# The text of the text control at x, y of the main window, through the clipboard: a
# click, Ctrl+A, Ctrl+C. Empty when the text changed between the selection and the copy.
e2e_copy_text() {
  e2e_clear_clipboard
  e2e_click "$1" "$2"
  xdotool key ctrl+a ctrl+c
  e2e_clipboard
}

# Waits until the text control at x, y holds a line matching the extended regular
# expression, reading it up to the given number of times (40); false when it never does.
e2e_wait_for_text() {
  local x=$1 y=$2 pattern=$3 tries=${4:-40}
  local text
  for _ in $(seq 1 "$tries"); do
    text=$(e2e_copy_text "$x" "$y")
    grep -qE "$pattern" <<< "$text" && return 0
    sleep 0.5
  done
  return 1
}

# A small release in the folder $1: cd1.r00 good, cd1.r01 bad, cd1.r02 missing,
# listed by release.sfv (CR LF).
e2e_make_small_release() {
  mkdir -p "$1"
  printf '123456789' > "$1/cd1.r00"  # CRC CBF43926
  printf 'damaged' > "$1/cd1.r01"
  printf '; made by hand\r\ncd1.r00 CBF43926\r\ncd1.r01 0A1B2C3D\r\ncd1.r02 0A1B2C3D\r\n' \
    > "$1/release.sfv"
}

# Fails unless the check-release panes ($1 the log, $2 the list of bad and
# missing files) hold the verdicts of a run over e2e_make_small_release.
e2e_expect_small_release_panes() {
  local log=$1 listed=$2
  grep -qxF 'cd1.r00 ... local CRC32 = 0xCBF43926 ... match  -> file is GOOD' <<< "$log" ||
    e2e_fail "no GOOD line for cd1.r00"
  grep -qE '^cd1\.r01 \.\.\. local CRC32 = 0x[0-9A-F]{8} \.\.\. failed -> file is BAD$' <<< "$log" ||
    e2e_fail "no BAD line for cd1.r01"
  grep -qxF 'cd1.r02 ... local CRC32 = 00000000 ... not found ->   MiSSiNG' <<< "$log" ||
    e2e_fail "no MiSSiNG line for cd1.r02"
  grep -qxF '[ 3 files processed ] - [ 1 good ] - [ 1 bad ] - [ 1 missing ]' <<< "$log" ||
    e2e_fail "wrong summary"
  grep -qxF 'BAD    : cd1.r01 (filesize 7)' <<< "$listed" || e2e_fail "the bad file is not listed"
  grep -qxF 'MISSING: cd1.r02' <<< "$listed" || e2e_fail "the missing file is not listed"
  if grep -q 'cd1\.r00' <<< "$listed"; then
    e2e_fail "the good file is listed as bad or missing"
  fi
}
