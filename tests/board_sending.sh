#!/usr/bin/env bash
# The game's runs on a real world board, sent as the game sends them: the
# headless runner plays a short real game (started, the ball lost, quit to
# the result) with a board set in its data folder, and its sending is
# watched through what it tells (its standard error, the notice's words),
# its outbox and the board's API.
#  - a board not running: the run waits in the outbox; at the next start,
#    the board running, it is sent and verified, and a start after that
#    sends nothing;
#  - sent and verified, the name's key kept for the owner's eyes only and
#    sent with the next run under that name;
#  - a name another player holds: refused, the reason told, the run gone;
#  - a game that entered the ranking: under the name entered; refused for
#    its aid, and the reason told;
#  - the same game with and without a board: byte-identical trace, state,
#    data files and replays;
#  - the window game: a waiting run sent as it starts, the board kept;
#  - an address that is neither https nor this machine: refused, status 2.
# usage: board_sending.sh BOARD RUNNER GAME RUN_FOLDER WORK_DIR
set -euo pipefail
board=$1 runner=$2 game=$3 assets=$4 work=$5
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
rm -rf "$work"; mkdir -p "$work"
work=$(cd "$work" && pwd)
board_pid="" game_pid=""
trap 'for pid in $board_pid $game_pid; do kill $pid 2>/dev/null || true; done' EXIT
fail() { echo "board_sending: $*" >&2; exit 1; }

printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n' >"$work/short.keys"

# play FOLDER OPTIONS...: the short game in a run folder of its own, the
# runner's standard error in FOLDER/said.txt.
play() {
  local dir=$work/$1
  shift
  [ -d "$dir" ] || link_assets "$assets" "$dir"
  (cd "$dir" && "$runner" --dir . --keys "$work/short.keys" --frames 2450 "$@" >/dev/null 2>"$dir/said.txt") ||
    fail "the runner failed in $dir: $(cat "$dir/said.txt")"
}
# start FOLDER: a start of the runner that plays nothing but its first turn.
start() {
  (cd "$work/$1" && "$runner" --dir . --frames 1 >/dev/null 2>"$work/$1/said.txt") || fail "the runner failed in $1"
}
said() { grep -qxF "talvera: $2" "$work/$1/said.txt" || fail "$1: not told \"$2\": $(cat "$work/$1/said.txt")"; }
waiting() { find "$work/$1/outbox" -name '*.run' 2>/dev/null | wc -l; }

# A port with nothing on it, for the board that is not running yet.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
address=http://127.0.0.1:$port/

# Not running: the run waits.
play offline --seed 11 --board "$address" --board-name off.line
said offline "not sent: the world board is offline, the run waits"
[ "$(waiting offline)" -eq 1 ] || fail "offline: $(waiting offline) runs wait, not 1"

"$board" --data "$work/data" --listen "127.0.0.1:$port" --workers 1 >"$work/board.out" 2>"$work/board.err" &
board_pid=$!
[ -n "$(board_address "$work/board.out" $board_pid)" ] || fail "the board did not start: $(cat "$work/board.err")"

# The next start sends it, and follows it to its place.
start offline
said offline "sent: number 1 on the world board"
[ "$(waiting offline)" -eq 0 ] || fail "offline: the run sent is still in the outbox"
start offline
[ ! -s "$work/offline/said.txt" ] || fail "a start after the run went: $(cat "$work/offline/said.txt")"
runs=$(curl -sS "${address}api/names/off.line")
[ "$(grep -o '"status":' <<<"$runs" | wc -l)" -eq 1 ] || fail "off.line's runs: $runs"

# Sent and verified; the name's key kept, and used by the next game.
play sent --seed 12 --board "$address" --board-name kept
grep -qE '^talvera: sent: number [0-9]+ on the world board$' "$work/sent/said.txt" || fail "sent: $(cat "$work/sent/said.txt")"
[ "$(stat -c %a "$work/sent/board_keys.dat")" = 600 ] || fail "the keys are readable by others"
grep -qE '^[0-9a-f]{64} http://127\.0\.0\.1:[0-9]+/ kept$' "$work/sent/board_keys.dat" || fail "no key kept for kept"
play sent --seed 13
grep -qE '^talvera: sent: number [0-9]+ on the world board$' "$work/sent/said.txt" ||
  fail "the second game of kept: $(cat "$work/sent/said.txt")"
runs=$(curl -sS "${address}api/names/kept")
[ "$(grep -o '"status":"verified"' <<<"$runs" | wc -l)" -eq 2 ] || fail "kept's runs: $runs"

# A run watched by its page's address: the replay the board keeps is fetched
# and plays to what it claims; a run the board lacks is told, status 2.
id=$(grep -o '"id":"[0-9a-f]\{64\}"' <<<"$runs" | head -n 1 | cut -d'"' -f4)
[ -n "$id" ] || fail "no run's id in kept's runs: $runs"
mkdir -p "$work/watch"
watched=$(cd "$work/watch" && "$runner" --rules-only --replay "${address}runs/$id" --verify 2>&1) ||
  fail "the run at ${address}runs/$id did not play: $watched"
[[ $(tail -n 1 <<<"$watched") == *" matches" ]] || fail "the run watched by its address: $watched"
status=0
missing=$(cd "$work/watch" && "$runner" --rules-only --replay "${address}api/runs/$(printf '0%.0s' {1..64})/replay" \
  --verify 2>&1) || status=$?
[ "$status" -eq 2 ] && [[ $missing == *"the world board has no such run"* ]] ||
  fail "a run the board lacks: status $status, $missing"

# A name another player claimed first.
play other --seed 17
claimed=$(curl -sS -X POST --data-binary @"$work/other/replays/last.replay" "${address}api/runs?name=taken")
[[ $claimed == *'"key":'* ]] || fail "the other player's claim: $claimed"
play taken --seed 15 --board "$address" --board-name taken
said taken "not sent: the name taken is taken on the world board"
[ "$(waiting taken)" -eq 0 ] || fail "taken: a run refused for good still waits"

# A game that entered the ranking goes under the name entered, not the board
# name: a whole --clear-grid game from saves with a low ranking, to the end of
# its name entry ("a"), found by a first game to the ranking. The board
# refuses it (an aid), and says why.
"$(dirname "$runner")/talvera-name-entry-saves" "$work/saves" >/dev/null
cg=$(dirname "$0")/windows/keys/cg.keys
link_assets "$assets" "$work/tofind" && cp "$work"/saves/*.dat "$work/tofind/"
(cd "$work/tofind" && "$runner" --dir . --seed 4 --frames 9000 --clear-grid --keys "$cg" --trace "$work/tofind.jsonl" \
   >/dev/null 2>&1) || fail "the game to the ranking failed"
shown=$(awk '/"Scene":4[,}]/ {print NR; exit}' "$work/tofind.jsonl")
[ -n "$shown" ] || fail "the game never reached the ranking"
{ cat "$cg"; for f in $((shown + 5)) $((shown + 10)) $((shown + 15)); do
    echo "$f +enter"; echo "$((f + 1)) -enter"; done; } >"$work/ranked.keys"
link_assets "$assets" "$work/ranked" && cp "$work"/saves/*.dat "$work/ranked/"
(cd "$work/ranked" && "$runner" --dir . --seed 4 --frames $((shown + 40)) --clear-grid --keys "$work/ranked.keys" \
   --board http://127.0.0.1:1/ --board-name board >/dev/null 2>"$work/ranked/said.txt") || fail "the ranked game failed"
[ "$(waiting ranked)" -eq 1 ] || fail "ranked: $(waiting ranked) runs wait, not 1"
[ "$(sed -n 2p "$work"/ranked/outbox/*.run)" = "name a" ] ||
  fail "ranked: the run waits as $(sed -n 2p "$work"/ranked/outbox/*.run), not under the name entered"
(cd "$work/ranked" && "$runner" --dir . --frames 1 --board "$address" >/dev/null 2>"$work/ranked/said.txt") ||
  fail "the runner failed in ranked"
said ranked "refused by the world board: the game was played with an aid"
[ "$(waiting ranked)" -eq 0 ] || fail "ranked: a run refused for good still waits"

# The same game, without a board and with one: the same files. Both folders
# played a game before; with the board, its run waited (nothing listens on
# port 1) and goes as the next game starts, so that the board's answers come
# while its turns are played.
play apart --seed 18
play sending --seed 18 --board http://127.0.0.1:1/ --board-name same
[ "$(waiting sending)" -eq 1 ] || fail "sending: the first game's run does not wait"
for name in apart sending; do
  options=()
  [ $name = apart ] || options=(--board "$address")
  play $name --seed 16 --trace "$work/$name.jsonl" --state "$work/$name.state.json" "${options[@]}"
done
[ "$(grep -cE '^talvera: sent: number [0-9]+ on the world board$' "$work/sending/said.txt")" -eq 2 ] ||
  fail "the games with a board were not both sent: $(cat "$work/sending/said.txt")"
cmp "$work/apart.jsonl" "$work/sending.jsonl" || fail "the traces differ"
cmp "$work/apart.state.json" "$work/sending.state.json" || fail "the states differ"
for file in セーブデータ.dat コンフィグ.dat window.dat replays/last.replay; do
  if [ -e "$work/apart/$file" ] || [ -e "$work/sending/$file" ]; then
    cmp "$work/apart/$file" "$work/sending/$file" || fail "$file differs"
  fi
done
diff <(cd "$work/apart" && ls replays) <(cd "$work/sending" && ls replays) || fail "the replays differ"

# The window game: a run that waited goes as it starts, and a SIGTERM then
# ends it as ever, its sending with it. It keeps the board it was given; the
# runner forgets it with --board none.
play window --seed 22 --board http://127.0.0.1:1/ --board-name win
(cd "$work/window" && exec "$game" --board "$address" >/dev/null 2>"$work/window/said.txt") &
game_pid=$!
# Waits for the board's answer while the game lives.
while ! grep -q '^talvera: sent: ' "$work/window/said.txt" && kill -0 $game_pid 2>/dev/null; do sleep 0.1; done
kill -TERM $game_pid 2>/dev/null || true
status=0
wait $game_pid || status=$?
game_pid=""
[ $status -eq 0 ] || fail "the game ended with status $status: $(cat "$work/window/said.txt")"
said window "sent: the world board is checking it"
[ "$(cat "$work/window/board.dat")" = "$(printf 'address %s\nname win' "$address")" ] ||
  fail "the game kept: $(cat "$work/window/board.dat")"
start window
[ "$(waiting window)" -eq 0 ] || fail "window: the run sent still waits"
# A runner that fails once its sending began (a picture it cannot write)
# still ends; a minute bounds a hang.
status=0
(cd "$work/window" && timeout 60 "$runner" --dir . --frames 10 --shot "5:$work/no/such/folder.png" >/dev/null 2>&1) ||
  status=$?
[ $status -eq 2 ] || fail "a runner that failed while sending ended with status $status (124: it hung)"
(cd "$work/window" && "$runner" --dir . --frames 1 --board none >/dev/null 2>&1) || fail "--board none failed"
[ "$(cat "$work/window/board.dat")" = "name win" ] || fail "--board none left: $(cat "$work/window/board.dat")"

# Plain http elsewhere than this machine: refused before anything starts.
for program in "$game" "$runner"; do
  status=0
  (cd "$work/apart" && "$program" --board http://board.example.org/ >"$work/out.txt" 2>"$work/err.txt") || status=$?
  [ $status -eq 2 ] || fail "$program took a plain http board elsewhere (status $status)"
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "$program said: $(cat "$work/err.txt")"
done
[ ! -e "$work/apart/board.dat" ] || fail "a refused address was kept"
echo "board_sending: sent, offline then sent, refused, and the same game either way"
