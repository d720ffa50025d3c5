# Shared by the fault-injection tests: strace fails one chosen system call of
# a program run, found by a first run without faults. Source it.

# Exits 77 (skipped) where strace is missing or may not trace; under the
# sanitizer build switches leak checks off, since LeakSanitizer stops the
# program with ptrace at its exit, which strace holds (the other tests look
# for leaks).
faults_require_strace() {
  if [[ -n ${ZELVO_SANITIZED:-} ]]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  fi
  if ! command -v strace > /dev/null; then
    echo "skipped: strace is missing (apt-get install strace)"
    exit 77
  fi
  if ! strace -qq -e trace=none true 2> /dev/null; then
    echo "skipped: strace cannot trace here (ptrace not permitted)"
    exit 77
  fi
}

# Makes a work folder named after $1, removed at exit, and enters it.
faults_enter_work_dir() {
  faults_work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-$1-XXXXXX")
  trap 'rm -rf "$faults_work"' EXIT
  cd "$faults_work" || exit 1
}

# The number of the call to fail, counted as strace -e when= counts it: the
# first or last line of the strace -y log $1 that matches the pattern $2
# ($3 is first or last); empty when none matches. The log has one line a call.
faults_call_number() {
  local occurrences
  occurrences=$(grep -nE "$2" "$1" | cut -d: -f1)
  [[ -n $occurrences ]] || return 0
  if [[ $3 == first ]]; then head -n 1 <<< "$occurrences"; else tail -n 1 <<< "$occurrences"; fi
}

# Runs the command after the first three arguments once without faults,
# tracing system call $1, and prints the number of the call to fail: as
# faults_call_number picks it with pattern $2 and $3 (first or last).
faults_find_call() {
  local call=$1 pattern=$2 which=$3
  shift 3
  strace -qq -y -e trace="$call" -o trace.log "$@" > /dev/null
  faults_call_number trace.log "$pattern" "$which"
}

# Runs the command after the first three arguments, its output in out.txt,
# with call number $2 of system call $1 failing with error $3. Sets
# faults_status to its exit status and faults_count to the number of faults
# strace injected (one is right).
faults_inject() {
  local call=$1 when=$2 error=$3
  shift 3
  strace -qq -e trace="$call" -e inject="$call":error="$error":when="$when" -o inject.log \
    "$@" > out.txt
  faults_status=$?
  faults_count=$(grep -c '(INJECTED)' inject.log)
}
