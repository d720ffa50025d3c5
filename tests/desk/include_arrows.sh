#!/bin/bash
# The include arrows inside desk/ run one way: app/ builds the pieces, modes/
# use the window layer, and neither window/ nor platform/ reaches another folder.
# Usage: include_arrows.sh <desk source folder>
set -u
desk=$1
status=0
check() {  # check <folder> <folders it must not include>
  local folder=$1 forbidden=$2 found
  found=$(grep -rnE "#include \"($forbidden)/" "$desk/$folder" || true)
  if [[ -n $found ]]; then
    echo "$folder/ includes what it must not:"
    echo "$found"
    status=1
  fi
}
check window 'app|modes|platform'
check platform 'app|modes|window'
check modes 'app|platform'
exit $status
