#!/usr/bin/env bash
# The board's systemd unit as systemd reads it (systemd-analyze verify), with
# the built program in place of the installed one.
# usage: board_service_unit.sh UNIT BOARD WORK_DIR
set -euo pipefail
unit=$1 board=$2 work=$3
rm -rf "$work"; mkdir -p "$work"
sed "s|/usr/bin/talvera-board|$board|" "$unit" >"$work/talvera-board.service"
out=$(systemd-analyze verify "$work/talvera-board.service" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "board_service_unit: $out"; exit 1; }
grep -q '^DynamicUser=yes$' "$unit" && grep -q '^ProtectSystem=strict$' "$unit" && grep -q '^StateDirectory=' "$unit" ||
  { echo "board_service_unit: the sandbox is not all there"; exit 1; }
echo "board_service_unit: systemd takes the unit"
