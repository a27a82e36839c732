#!/usr/bin/env bash
# The board as its users start it: talvera-board on a free port with a data
# folder of its own (or, under tests/with_postgres.sh, on that PostgreSQL)
# and two workers; a real game's replay submitted with curl is verified and
# ranked, the same file again is the same run, and SIGTERM ends the board
# and its workers.
# usage: board_smoke.sh BOARD RUNNER WORK_DIR
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
board=$1 runner=$2 work=$3
rm -rf "$work"; mkdir -p "$work/game"
cd "$work/game"
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n' >short.keys
"$runner" --rules-only --frames 2450 --keys short.keys >/dev/null
grep -q '^frames [0-9]* result$' replays/last.replay || { echo "board_smoke: the game did not end"; exit 1; }

store=(--data "$work/data")
if [ -n "${TALVERA_TEST_POSTGRES:-}" ]; then store=(--database "$TALVERA_TEST_POSTGRES"); fi
"$board" "${store[@]}" --listen 127.0.0.1:0 --workers 2 >"$work/board.out" 2>"$work/board.err" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
url=$(board_address "$work/board.out" $pid)
[ -n "$url" ] || { echo "board_smoke: the board did not start"; cat "$work/board.err"; exit 1; }

answer=$(curl -sS -X POST --data-binary @replays/last.replay "${url}api/runs?name=r.v.k")
# The id the board gives it, as its own check says: of the game as the game writes it.
id=$("$board" check replays/last.replay | sed -n 's/^run //p')
[ ${#id} -eq 64 ] || { echo "board_smoke: check gave no id"; exit 1; }
[[ $answer == *"\"id\":\"$id\""* && $answer == *'"key":'* ]] || { echo "board_smoke: submitted: $answer"; exit 1; }
again=$(curl -sS -X POST --data-binary @replays/last.replay "${url}api/runs?name=r.v.k")
[[ $again == *"\"id\":\"$id\""* && $again != *'"key":'* ]] || { echo "board_smoke: again: $again"; exit 1; }
for _ in $(seq 900); do  # a check, however slow the machine: 90 s without one is a fault
  run=$(curl -sS "${url}api/runs/$id")
  [[ $run == *'"status":"queued"'* ]] || break
  sleep 0.1
done
[[ $run == *'"status":"verified"'* ]] || { echo "board_smoke: the run: $run"; cat "$work/board.err"; exit 1; }
page=$(curl -sS "${url}api/board")
[[ $page == *'"total":1'* && $page == *"\"name\":\"r.v.k\""* ]] || { echo "board_smoke: the board: $page"; exit 1; }

workers=$(pgrep -P $pid || true)
[ "$(echo "$workers" | wc -w)" -eq 2 ] || { echo "board_smoke: workers: $workers"; exit 1; }
# The board's listening socket, as the kernel names it.
port=${url##*:}; port=${port%/}
inode=$(awk -v port="$(printf '%04X' "$port")" '$2 ~ ":" port "$" && $4 == "0A" { print $10 }' /proc/net/tcp /proc/net/tcp6)
[ -n "$inode" ] || { echo "board_smoke: no listening socket on port $port"; exit 1; }
for worker in $workers; do
  if tr '\0' ' ' </proc/$worker/cmdline | grep -q postgres; then
    echo "board_smoke: a worker has the database's URL on its command line"; exit 1
  fi
  if ls -l /proc/$worker/fd | grep -q "socket:\[$inode\]"; then
    echo "board_smoke: a worker holds the board's listening socket"; exit 1
  fi
done
kill -TERM $pid
for _ in $(seq 900); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "board_smoke: SIGTERM did not end the board"; exit 1; fi
for worker in $workers; do
  if kill -0 "$worker" 2>/dev/null; then echo "board_smoke: a worker outlived the board"; exit 1; fi
done
echo "board_smoke: verified and ranked: $run"
