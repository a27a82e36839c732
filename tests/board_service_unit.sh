#!/usr/bin/env bash
# The board's systemd unit as systemd reads it (systemd-analyze verify), with
# the built program in place of the installed one; its sandbox, and the admin
# token passed to the board.
# usage: board_service_unit.sh UNIT BOARD WORK_DIR
set -euo pipefail
unit=$1 board=$2 work=$3
rm -rf "$work"; mkdir -p "$work"
sed "s|/usr/bin/talvera-board|$board|" "$unit" >"$work/talvera-board.service"
out=$(systemd-analyze verify "$work/talvera-board.service" 2>&1) || { echo "$out"; exit 1; }
[ -z "$out" ] || { echo "board_service_unit: $out"; exit 1; }
grep -q '^DynamicUser=yes$' "$unit" && grep -q '^ProtectSystem=strict$' "$unit" && grep -q '^StateDirectory=' "$unit" ||
  { echo "board_service_unit: the sandbox is not all there"; exit 1; }
# The admin token comes in as a credential from a file of its own (a missing
# file stops the unit), and the board is told where systemd puts it.
id=$(sed -n 's|^LoadCredential\(Encrypted\)\?=\([^:/]*\):/.*$|\2|p' "$unit")
[ "$(echo "$id" | wc -w)" -eq 1 ] ||
  { echo "board_service_unit: not one LoadCredential=ID:/FILE for the admin token: '$id'"; exit 1; }
start=$(sed -n 's/^ExecStart=//p' "$unit")
[[ " $start " == *" --admin-token-file \${CREDENTIALS_DIRECTORY}/$id "* ]] ||
  { echo "board_service_unit: ExecStart does not pass --admin-token-file \${CREDENTIALS_DIRECTORY}/$id"; exit 1; }
# What the unit's system-call filter lets through (its allow lines, less its
# deny lines, groups expanded as systemd expands them) holds what a check's
# child calls to shut itself in before it plays a run.
python3 - "$unit" <<'PY' || exit 1
import subprocess, sys

def expand(name, seen=None):
    seen = set() if seen is None else seen
    if not name.startswith("@"):
        return {name}
    if name in seen:
        return set()
    seen.add(name)
    listing = subprocess.run(["systemd-analyze", "syscall-filter", name], check=True, capture_output=True,
                             text=True).stdout.split("\n")[1:]
    calls = set()
    for line in listing:
        word = line.strip()
        if word and not word.startswith("#"):
            calls |= expand(word, seen)
    return calls

allowed, denied = set(), set()
for line in open(sys.argv[1]):
    if line.startswith("SystemCallFilter="):
        value = line.split("=", 1)[1].strip()
        words = value.lstrip("~").split()
        target = denied if value.startswith("~") else allowed
        for word in words:
            target |= expand(word)
missing = sorted({"seccomp", "prctl", "close_range", "setrlimit", "prlimit64"} - (allowed - denied))
if missing:
    print("board_service_unit: the unit's system-call filter kills a check's child setting itself up: " +
          " ".join(missing))
    sys.exit(1)
PY
echo "board_service_unit: systemd takes the unit, its filter lets each check shut itself in, and the board has its admin token"
