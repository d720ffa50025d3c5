#!/usr/bin/env bash
# sfvverify -r walks the folders it listed, not whatever stands at their names
# later: a folder swapped for a symbolic link to another folder while the walk
# is busy elsewhere is not followed.
#
# Usage: tree_walk_swap.sh <sfvverify>
set -uo pipefail

sfvverify=${1:?usage: $0 <sfvverify>}
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-swap-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

mkdir -p root/b outside
# Read slowly (the byte-wise kernel) so the swap happens during the read.
truncate -s 256M root/big.dat || { echo "skipped: no sparse files here"; exit 77; }
printf 'big.dat 00000000\r\n' > root/a.sfv
printf 'x' > root/b/x.txt
printf 'x.txt 8CDC1683\r\n' > root/b/b.sfv
printf 'x' > outside/x.txt
printf 'x.txt 8CDC1683\r\n' > outside/outside.sfv

ZELVO_CRC_KERNEL=bytewise "$sfvverify" -r -j 1 root > out.txt &
pid=$!
for _ in $(seq 1 300); do
  grep -q 'Checking file big.dat' out.txt && break
  sleep 0.05
done
mv root/b root/b.was
ln -s ../outside root/b
wait "$pid"
if grep -q 'outside.sfv' out.txt; then
  echo "FAIL the link put in the folder's place was followed:"
  sed 's/^/     /' out.txt
  exit 1
fi
if ! grep -q 'Checking file big.dat' out.txt; then
  echo "FAIL no check of big.dat:"
  sed 's/^/     /' out.txt
  exit 1
fi
echo "ok   a folder swapped for a link is not followed"
