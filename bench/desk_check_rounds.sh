# Shared by the benchmarks that time sfvdesk's check-release runs through the
# real window: the run's span is read off the launcher's progress signals that
# dbus-monitor writes to bus.log. The caller sets `desk` and `pids` and starts
# the monitor. Source it.

# Runs the calling script again on a session bus of its own (its window and
# dbus-monitor then see no other program's signals); call it with "$@".
on_own_bus() {
  [[ -n ${ZELVO_BENCH_OWN_BUS:-} ]] && return
  command -v dbus-run-session > /dev/null || { echo "no dbus-run-session" >&2; exit 2; }
  exec env ZELVO_BENCH_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
}

# The launcher's progress from update `1 + $1` on, as "<time> <visible>" lines.
progress_since() {
  awk -v from="$1" '/^signal time=/ { split($2, t, "="); at = t[2] }
    /"progress-visible"/ { getline; if (++n > from) print at, $NF }' bus.log
}

# One round of the window on list $2 (files of $3 bytes) under `taskset -c $1`
# (all: none): prints the seconds from the run's start to its end.
desk_round() {
  local cores=$1 list=$2 bytes=$3 before
  before=$(progress_since 0 | wc -l)
  if [[ $cores == all ]]; then
    "$desk" --check "$list" > desk.log 2>&1 &
  else
    taskset -c "$cores" "$desk" --check "$list" > desk.log 2>&1 &
  fi
  local pid=$!
  pids+=("$pid")
  local span=""
  for _ in $(seq 30000); do
    span=$(progress_since "$before" |
      awk '$2 == "true" && !s { s = $1 } $2 == "false" && s { printf "%.6f", $1 - s; exit }')
    [[ -n $span ]] && break
    sleep 0.005
  done
  if [[ -z $span ]]; then
    echo "the run did not end; the window said:" >&2
    cat desk.log bus.log >&2
    exit 1
  fi
  local read
  read=$(awk '/^rchar:/ { print $2 }' "/proc/$pid/io")
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  if ((read < bytes || read * 10 >= bytes * 11)); then
    echo "the window read $read bytes of files of $bytes" >&2
    exit 1
  fi
  echo "$span"
}
