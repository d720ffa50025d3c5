#!/usr/bin/env bash
# The archive-scale recipes of doc/examples/ on this machine, over three
# volumes of which one holds a bad file: the GNU parallel script (local jobs,
# --sshlogin :) must report that file and the volumes' summaries, nothing
# else, and merge the exit statuses into "not good"; the Slurm batch script,
# run by hand once per array task, must fail for that volume only.
#
# Usage: archive_recipes.sh <source folder> <sfvverify>
set -euo pipefail
examples=$1/doc/examples
export SFVVERIFY=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*"
  exit 1
}

# Three volumes, each a release of two files and its SFV file ("123456789" has
# the CRC-32 CBF43926); in vol2 one file has another content.
for volume in vol1 vol2 vol3; do
  mkdir -p "$volume/release"
  printf '123456789' >"$volume/release/a.r00"
  printf '123456789' >"$volume/release/a.r01"
  printf 'a.r00 CBF43926\r\na.r01 CBF43926\r\n' >"$volume/release/release.sfv"
done
printf '123456780' >vol2/release/a.r01

summary=$'^vol2\tChecked 1 SFV file'
status=0
out=$(bash "$examples/check_volumes_parallel.sh" -S : -P 2 -J "$work/joblog" vol1 vol2 vol3) ||
  status=$?
[[ $status -eq 1 ]] || fail "parallel recipe: exit status $status for a bad volume"$'\n'"$out"
# -q: a good volume says nothing; the bad one its findings and its summary.
[[ $(grep -c "$summary" <<<"$out") -eq 1 ]] || fail "parallel recipe: not one summary for the bad volume"$'\n'"$out"
expected=$'vol2\tBAD: vol2/release/a.r01\nNOT GOOD: vol2 (exit status 1)\nVolumes: 3, good: 2, not good: 1'
[[ $(grep -v "$summary" <<<"$out") == "$expected" ]] || fail "parallel recipe reports:"$'\n'"$out"
[[ $(awk -F'\t' 'NR > 1 { print $7 }' "$work/joblog" | sort | tr '\n' ' ') == "0 0 1 " ]] ||
  fail "job log: $(cat "$work/joblog")"

# With every volume good the verdict is good.
printf '123456789' >vol2/release/a.r01
out=$(bash "$examples/check_volumes_parallel.sh" -J "$work/joblog" vol1 vol2 vol3) ||
  fail "parallel recipe: a good archive is not good"$'\n'"$out"
[[ $(tail -1 <<<"$out") == "Volumes: 3, good: 3, not good: 0" ]] || fail "parallel recipe: $out"
printf '123456780' >vol2/release/a.r01

# The Slurm batch script, as three array tasks would run it, and a task
# beyond the list.
printf '%s\n' vol1 vol2 vol3 >volumes.txt
for task in 0 1 2 3; do
  status=0
  out=$(SLURM_ARRAY_TASK_ID=$task bash "$examples/check_volume.sbatch" volumes.txt 2>&1) || status=$?
  case $task in
    1) want=1 lines=$'Volume: vol2\nBAD: vol2/release/a.r01' ;;
    3) want=2 lines="no volume on line 4 of volumes.txt" ;;
    *) want=0 lines="Volume: vol$((task + 1))" ;;
  esac
  [[ $status -eq $want ]] || fail "task $task: exit status $status, not $want"$'\n'"$out"
  [[ $(grep -v '^Checked 1 SFV file' <<<"$out") == "$lines" ]] || fail "task $task reports:"$'\n'"$out"
done
echo "PASS"
