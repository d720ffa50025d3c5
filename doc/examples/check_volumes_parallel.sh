#!/usr/bin/env bash
# Checks an archive volume by volume with GNU parallel: one `sfvverify -r -q`
# per volume, on this machine or on the machines named with -S (each must see
# the volumes under the same paths and have sfvverify on its PATH). Each
# volume's output comes in one piece, every line led by the volume's name:
# only its bad and missing files, errors and its summary (a good volume says
# nothing). The job log keeps
# every volume's exit status; the verdict at the end merges them.
#
# Usage: check_volumes_parallel.sh [-S sshlogin,...] [-P jobs per machine] [-J joblog] volume...
#   -S  GNU parallel's --sshlogin list; ":" (the default) is this machine
#   -P  volumes checked at once on each machine (default 1: one sfvverify
#       already reads with one thread per CPU, one on a spinning disk)
#   -J  the job log (default: check_volumes.joblog in the current folder)
# The program run is $SFVVERIFY, or sfvverify from the PATH.
# Exit status: 0 when every volume was checked and good, 1 otherwise.
set -euo pipefail

usage() {
  sed -n 's/^# Usage: /Usage: /p' "$0" >&2
  exit 2
}

logins=:
jobs=1
joblog=check_volumes.joblog
while getopts S:P:J: opt; do
  case $opt in
    S) logins=$OPTARG ;;
    P) jobs=$OPTARG ;;
    J) joblog=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
(($# > 0)) || usage
volumes=("$@")
sfvverify=${SFVVERIFY:-sfvverify}

# A volume's failure is recorded in the job log, so parallel's own exit
# status (the number of failed jobs) is not needed here.
parallel --will-cite --sshlogin "$logins" --jobs "$jobs" --joblog "$joblog" --tag \
  "$sfvverify" -r -q -- {} ::: "${volumes[@]}" || true

# Job log columns: Seq Host Starttime JobRuntime Send Receive Exitval Signal
# Command. Seq is the volume's place on the command line.
declare -A status
while IFS=$'\t' read -r seq _ _ _ _ _ exitval signal _; do
  [[ $seq =~ ^[0-9]+$ ]] || continue
  if [[ $signal != 0 ]]; then
    status[$seq]="signal $signal"
  else
    status[$seq]="exit status $exitval"
  fi
done <"$joblog"

good=0
for i in "${!volumes[@]}"; do
  result=${status[$((i + 1))]:-not run}
  if [[ $result == "exit status 0" ]]; then
    good=$((good + 1))
  else
    echo "NOT GOOD: ${volumes[$i]} ($result)"
  fi
done
echo "Volumes: ${#volumes[@]}, good: $good, not good: $((${#volumes[@]} - good))"
((good == ${#volumes[@]}))
