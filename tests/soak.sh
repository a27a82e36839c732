#!/usr/bin/env bash
# One soak: the runner's monkey plays TURNS turns from SEED in a run folder of
# its own, with the invariants checked every turn. Passes when no invariant
# broke, every scene was reached, at least one game went through to its end,
# no handle was added after the first game, the last game's replay plays
# again to the score it claims, and the replays kept beside the ranking are
# read (whatever the rules left in what they carry).
# usage: soak.sh RUNNER GAME_DIR WORK_DIR SEED TURNS
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
runner=$1 game=$2 work=$3 seed=$4 turns=$5
if ! has_assets "$game"; then
  echo "soak: run folder $game not generated"
  exit 77
fi
rm -rf "$work"
link_assets "$game" "$work"
report=$("$runner" --dir "$work" --seed "$seed" --frames "$turns" --monkey "$seed")
echo "$report"
[[ $report =~ \"turnsInScene\":\[([0-9,]*)\] ]] || { echo "soak: no report"; exit 1; }
IFS=, read -ra scenes <<< "${BASH_REMATCH[1]}"
for i in "${!scenes[@]}"; do
  [ "${scenes[$i]}" -gt 0 ] || { echo "soak: scene $i never reached"; exit 1; }
done
[[ $report =~ \"wholeGames\":([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] || { echo "soak: no whole game"; exit 1; }
[[ $report =~ \"turns\":([0-9]+) ]] && [ "${BASH_REMATCH[1]}" -eq "$turns" ] || { echo "soak: stopped early"; exit 1; }
verdict=$("$runner" --dir "$work" --replay "$work/replays/last.replay" --verify | tail -n 1) || {
  echo "soak: the last game's replay: $verdict"; exit 1; }
echo "replay of the last game: $verdict"
for kept in "$work"/replays/rank*.replay; do
  [ -e "$kept" ] || continue
  status=0
  "$runner" --dir "$work" --replay "$kept" --verify >/dev/null 2>"$work/refused.txt" || status=$?
  [ $status -ne 2 ] || { echo "soak: $(basename "$kept") refused: $(cat "$work/refused.txt")"; exit 1; }
done
