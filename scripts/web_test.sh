#!/usr/bin/env bash
# Tests the web build: the runner under Node plays the same three games as the
# native runner to the byte (the README's scripted start, a whole game through
# every stage with the ranking and the name entry, a long game of real play;
# TALVERA_WEB_LONG_FRAMES shortens the last), and the page, in Debian's
# Chromium (headless, driven by puppeteer-core from npm over the DevTools
# protocol), loads without console errors, shows the title menu as the native
# runner draws it, starts a game on Enter, keeps the game's keys from
# scrolling, keeps a changed setting across a reload, brings the saves of
# earlier versions over and says when a store fails (web/test/browser_test.js).
# Builds what it needs first (scripts/web.sh).
# Leaves build-web/test/page.png, a picture of the page at the title menu;
# with --readme, also copies it to docs/web-page.png for the README.
set -euo pipefail
cd "$(dirname "$0")/.."
readme=false
[ "${1:-}" = "--readme" ] && readme=true
bash scripts/web.sh

# shellcheck source=scripts/web_page.sh
source scripts/web_page.sh
web_browser_setup

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/reference"
for folder in build/game/*/; do ln -s "$(readlink -f "$folder")" "$work/run/"; done

# The same games, native and under Node: the README's scripted start, a whole
# --clear-grid game through every stage with the ranking and the name entry,
# and a long seeded game of real play. Their traces, final states and data
# files must be byte-identical.
keys=tests/windows/keys
play() { # native|web NAME OPTIONS...: one game in a run folder of its own
  local runner=$1 name=$2 folder
  shift 2
  folder=$(mktemp -d "$work/$runner-$name.XXXX")
  for assets in build/game/*/; do ln -s "$(readlink -f "$assets")" "$folder/"; done
  # Starting saves, the same for both runners, where the game asks for them.
  if [ -n "${saves:-}" ]; then cp "$saves"/*.dat "$folder/"; fi
  if [ "$runner" = native ]; then
    build/bin/talvera-headless --dir "$folder" "$@" --trace "$work/$runner/$name.jsonl" \
      --state "$work/$runner/$name.state.json" >/dev/null
  else
    node build-web/talvera-headless.js --dir "$folder" "$@" --trace "$work/$runner/$name.jsonl" \
      --state "$work/$runner/$name.state.json" >/dev/null
  fi
  for data in "$folder"/*.dat "$folder"/replays/*.replay; do
    [ -e "$data" ] && cp "$data" "$work/$runner/$name.$(basename "$data")"
  done
  return 0
}
mkdir -p "$work/native" "$work/web"
# The whole game starts from the top inertia and a low ranking, so that its
# points enter the table. Its keys: the native runner finds the frame the
# ranking shows in; three Enters there take the name entry to its end.
name_entry_saves=$work/saves
build/bin/talvera-name-entry-saves "$name_entry_saves"
saves=$name_entry_saves play native first --seed 4 --frames 9000 --clear-grid --keys "$keys/cg.keys"
shown=$(awk '/"Scene":4[,}]/ {print NR; exit}' "$work/native/first.jsonl")
[ -n "$shown" ] || { echo "web_test: the native runner never reached the ranking" >&2; exit 1; }
{ cat "$keys/cg.keys"; for f in $((shown + 5)) $((shown + 10)) $((shown + 15)); do
    echo "$f +enter"; echo "$((f + 1)) -enter"; done; } >"$work/whole.keys"
rm "$work/native/first".*
for runner in native web; do
  started=$(date +%s)
  play $runner start --seed 1 --frames 2100 --keys "$keys/start.keys"
  saves=$name_entry_saves play $runner whole --seed 4 --frames $((shown + 40)) --clear-grid --keys "$work/whole.keys"
  play $runner long --seed 3 --frames "${TALVERA_WEB_LONG_FRAMES:-30000}" --keys "$keys/long.keys"
  echo "web_test: three games by the $runner runner in $(($(date +%s) - started)) s"
done
grep -q '"Scene":5[,}]' "$work/native/whole.jsonl" ||
  { echo "web_test: the whole game never reached the name entry" >&2; exit 1; }
different=0
for file in $(cd "$work/native" && ls); do
  if cmp -s "$work/native/$file" "$work/web/$file"; then
    echo "web_test: same under Node: $file ($(wc -l <"$work/native/$file") lines)"
  else
    echo "web_test: DIFFERENT under Node: $file" >&2
    different=1
  fi
done
[ "$(ls "$work/web" | wc -l)" = "$(ls "$work/native" | wc -l)" ] || different=1
[ $different -eq 0 ] || { echo "web_test: the runner under Node plays another game" >&2; exit 1; }

# The native pictures of the scenes the browser is checked against.
printf '401 +enter\n402 -enter\n' >"$work/story.keys"
build/bin/talvera-headless --dir "$work/run" --seed 1 --frames 600 --keys "$work/story.keys" \
  --shot "400:$work/reference/title.png" --shot "600:$work/reference/story.png" >/dev/null
# Data files the native game wrote, as saves an earlier page kept.
mkdir "$work/reference/earlier"
cp "$name_entry_saves"/*.dat "$work/reference/earlier/"

web_serve "$work/server.log"
trap 'kill "$web_server" 2>/dev/null || true; rm -rf "$work"' EXIT
NODE_PATH="$web_node_path" node web/test/browser_test.js "$web_url" "$work/reference" build-web/test
if $readme; then
  cp build-web/test/page.png docs/web-page.png
  echo "web_test: docs/web-page.png"
fi
