#!/usr/bin/env bash
# The same game to the frame on a port: the native runner (build/bin) and the
# port's runner play the same seeded games -- the scripted start; a
# whole --clear-grid game from saves that let its points into the ranking,
# through every stage, the ranking and the name entry; a long game of real
# play; the title -- and must leave the same files: byte-identical traces,
# states, data files and replays.
#
#   scripts/port_parity.sh [--pictures] [--drive PREFIX] [--long-frames N] PORT OUT RUN_FOLDER -- RUNNER...
#
# RUNNER is the command of the port's runner, e.g. `wine .../talvera-headless.exe`
# or `node .../talvera-headless.js`. Every game runs in a folder of its own
# that links the asset folders of RUN_FOLDER, with the runner started in it
# (--dir .); the files each runner left go to OUT/native and OUT/PORT, named
# after the game (whole.jsonl, whole.state.json, whole.コンフィグ.dat,
# whole.last.replay, ...).
#   --pictures        also the pictures of the first stage and of the title
#                     menu (start.png, title.png), alike to the pixel: not for
#                     the web, whose JPEG decoder is another
#   --drive PREFIX    put before each absolute path the port's runner is given
#                     (Z: under Wine, where the machine's root is that drive)
#   --long-frames N   the long game's length (30000 frames)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
root=$PWD
usage() {
  echo "usage: port_parity.sh [--pictures] [--drive PREFIX] [--long-frames N] PORT OUT RUN_FOLDER -- RUNNER..." >&2
  exit 2
}

start_shot=() title_shot=()
drive=""
long_frames=30000
while [ $# -gt 0 ]; do
  case $1 in
    --pictures) start_shot=(--shot 1900:@png); title_shot=(--shot 600:@png); shift ;;
    --drive) [ $# -ge 2 ] || usage; drive=$2; shift 2 ;;
    --long-frames) [ $# -ge 2 ] || usage; long_frames=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 5 ] || [ "$4" != -- ]; then usage; fi
port=$1 out=$2 assets=$3
shift 4
[ "$port" != native ] || usage
has_assets "$assets" || { echo "port_parity: $assets holds no generated assets" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "${out:?}/native" "${out:?}/$port"
mkdir -p "$out/native" "$out/$port"
native=("$root/build/bin/talvera-headless")
keys=$root/tests/windows/keys

# play RUNNER NAME OPTIONS...: one game by the native runner or the port's,
# in a run folder of its own. OPTIONS name files by absolute paths, and by
# `@EXTENSION` the file of that kind the game leaves (`--shot 600:@png`).
play() {
  local runner=$1 name=$2 prefix="" command=("${native[@]}") work option args=()
  shift 2
  if [ "$runner" != native ]; then prefix=$drive; command=("${port_runner[@]}"); fi
  for option in "$@" --trace @jsonl --state @state.json; do
    case $option in
      @*) option="$prefix$out/$runner/$name.${option#@}" ;;
      *:@*) option="${option%%:*}:$prefix$out/$runner/$name.${option#*:@}" ;;
      /*) option="$prefix$option" ;;
    esac
    args+=("$option")
  done
  work=$(mktemp -d "$out/run.XXXXXX")
  link_assets "$assets" "$work"
  # Starting saves, the same for both runners, where the game asks for them.
  if [ -n "${saves:-}" ]; then cp "$saves"/*.dat "$work/"; fi
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${command[@]}" --dir . "${args[@]}" >/dev/null) ||
    { echo "port_parity: the $runner runner failed in the game $name" >&2; exit 1; }
  local file
  for file in "$work"/*.dat "$work"/replays/*.replay; do
    if [ -e "$file" ]; then cp "$file" "$out/$runner/$name.$(basename "$file")"; fi
  done
  rm -rf "$work"
}
port_runner=("$@")

# The whole game starts from the top inertia and a low ranking, so that its
# points enter the table. Its keys: the native runner finds the frame the
# ranking shows in (a game to there first); three Enters there take the name
# entry to its end.
name_entry_saves=$out/saves
rm -rf "$name_entry_saves"
"$root/build/bin/talvera-name-entry-saves" "$name_entry_saves"
for runner in native "$port"; do
  started=$(date +%s)
  saves=$name_entry_saves play "$runner" cgfirst --seed 4 --frames 9000 --clear-grid --keys "$keys/cg.keys"
  if [ "$runner" = native ]; then
    shown=$(awk '/"Scene":4[,}]/ {print NR; exit}' "$out/native/cgfirst.jsonl")
    [ -n "$shown" ] || { echo "port_parity: the native runner never reached the ranking" >&2; exit 1; }
    { cat "$keys/cg.keys"; for f in $((shown + 5)) $((shown + 10)) $((shown + 15)); do
        echo "$f +enter"; echo "$((f + 1)) -enter"; done; } >"$out/whole.keys"
  fi
  play "$runner" start --seed 1 --frames 2100 --keys "$keys/start.keys" "${start_shot[@]}"
  saves=$name_entry_saves play "$runner" whole --seed 4 --frames $((shown + 40)) --clear-grid --keys "$out/whole.keys"
  play "$runner" long --seed 3 --frames "$long_frames" --keys "$keys/long.keys"
  play "$runner" title --seed 1 --frames 600 "${title_shot[@]}"
  echo "port_parity: the games of the $runner runner in $(($(date +%s) - started)) s"
done
grep -q '"Scene":5[,}]' "$out/native/whole.jsonl" ||
  { echo "port_parity: the whole game never reached the name entry" >&2; exit 1; }

# Both ways: a file that only one runner left is a difference as well.
files() { (cd "$out/$1" && find . -type f -printf '%P\n') | LC_ALL=C sort; }
compared() { LC_ALL=C comm "$1" <(files native) <(files "$port"); }
different=0
while read -r file; do echo "  ONLY IN THE NATIVE RUN: $file"; different=1; done < <(compared -23)
while read -r file; do echo "  ONLY IN THE $port RUN: $file"; different=1; done < <(compared -13)
while read -r file; do
  if [ "${file%.png}" != "$file" ]; then
    # Pictures pixel for pixel: each runner's PNG encoder has its own ways.
    pixels=$(compare -metric AE "$out/native/$file" "$out/$port/$file" null: 2>&1 || true)
    echo "  $file: $pixels pixels differ"
    [ "$pixels" = 0 ] || different=1
  elif cmp -s "$out/native/$file" "$out/$port/$file"; then
    echo "  same: $file ($(wc -c <"$out/native/$file") bytes)"
  else
    echo "  DIFFERENT: $file"; different=1
  fi
done < <(compared -12)
for file in whole.コンフィグ.dat whole.セーブデータ.dat whole.last.replay; do
  [ -f "$out/$port/$file" ] || { echo "  the whole game stored no $file"; different=1; }
done
[ $different -eq 0 ] || { echo "port_parity: the $port runner played another game" >&2; exit 1; }
echo "port_parity: the $port runner plays the native runner's games"
