#!/usr/bin/env bash
# A Slurm job array that checks an archive volume by volume: array task i
# runs `sfvverify -r -q` on line i + 1 of the volume list (one folder a line).
# sfvverify reads with one thread per CPU the task was given.
#
#   n=$(wc -l <volumes.txt)
#   sbatch --array=0-$((n - 1)) --cpus-per-task=4 check_volume.sbatch volumes.txt
#
# Each task's exit status is sfvverify's: 0 when the volume was good. The
# merged verdict: every task of the job completed with exit code 0:0 in
#   sacct -X -n -j <job id> -o JobID,State,ExitCode
#
#SBATCH --job-name=sfvverify
#SBATCH --output=sfvverify-%A_%a.out
set -euo pipefail
list=${1:?usage: sbatch --array=0-N check_volume.sbatch volume-list}
task=${SLURM_ARRAY_TASK_ID:?not run as a Slurm array task}
volume=$(sed -n "$((task + 1))p" "$list")
if [[ -z $volume ]]; then
  echo "no volume on line $((task + 1)) of $list" >&2
  exit 2
fi
echo "Volume: $volume"
exec "${SFVVERIFY:-sfvverify}" -r -q -- "$volume"
