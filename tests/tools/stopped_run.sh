# Shared by the sfvmake tests that stop a run part way (a signal, a failed
# system call): what such a run must leave. Source it.

# Adds to the array `problems` what the last run, in the current folder, left
# wrong: x.sfv no longer the same as older.sfv, or temporary files left behind.
stopped_run_problems() {
  cmp -s x.sfv older.sfv || problems+=("the older SFV file changed")
  local leftovers
  leftovers=$(find . -maxdepth 1 -name '.zelvo-*.part' | wc -l)
  [[ $leftovers -eq 0 ]] || problems+=("$leftovers temporary file(s) left")
}
