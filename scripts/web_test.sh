#!/usr/bin/env bash
# Tests the web build: the runner under Node plays the games of
# scripts/port_parity.sh as the native runner does, to the byte (the
# scripted start, a whole game through every stage with the ranking and the
# name entry, a long game of real play; TALVERA_WEB_LONG_FRAMES shortens the
# last), and the page, in Debian's Chromium (headless, driven by
# puppeteer-core from npm over the DevTools protocol), loads without console
# errors, shows the title menu as the native runner draws it, starts a game on
# Enter, keeps the game's keys from scrolling, keeps a changed setting across
# a reload, brings the saves of earlier versions over, says when a store
# fails and follows a game controller (web/test/browser_test.js); on a phone,
# a whole game is played by its touch controls and the picture keeps clear of
# them, upright and sideways, the title menu's "quit" offers to play again,
# and on every screen size the picture stays whole and the offer to the
# world board lies clear of the controls (web/test/touch_test.js); after one
# visit the page plays offline from a folder of the site, and a newer
# version replaces the old one whole (web/test/offline_test.js).
# Builds what it needs first (scripts/web.sh).
# Leaves in build-web/test/ page.png, a picture of the page at the title menu
# (with --readme, also copied to docs/web-page.png for the README),
# phone-portrait.png, phone-landscape.png and phone-again.png, the page on a
# phone.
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
mkdir -p "$work/reference"
link_assets build/game "$work/run"

# The same games, native and under Node (scripts/port_parity.sh).
bash scripts/port_parity.sh --long-frames "${TALVERA_WEB_LONG_FRAMES:-30000}" web "$work/parity" build/game -- \
  node "$PWD/build-web/talvera-headless.js"
name_entry_saves=$work/parity/saves

# The native pictures of the scenes the browser is checked against: the
# title menu, the story's first page, the cursor moved down twice; and one
# game: Enter through the story to the first stage, the ball launched and
# lost, the prompt, the ranking after Q.
printf '401 +enter\n402 -enter\n' >"$work/story.keys"
build/bin/talvera-headless --dir "$work/run" --seed 1 --frames 600 --keys "$work/story.keys" \
  --shot "400:$work/reference/title.png" --shot "600:$work/reference/story.png" >/dev/null
printf '401 +down\n402 -down\n421 +down\n422 -down\n' >"$work/cursor.keys"
build/bin/talvera-headless --dir "$work/run" --seed 1 --frames 500 --keys "$work/cursor.keys" \
  --shot "500:$work/reference/title-config.png" >/dev/null
{
  printf '401 +enter\n402 -enter\n'
  for frame in 700 800 900 1000 1100; do printf '%d +enter\n%d -enter\n' "$frame" $((frame + 1)); done
  printf '1200 +right\n1230 +space\n1231 -space\n1240 -right\n1500 +q\n1501 -q\n'
} >"$work/game.keys"
build/bin/talvera-headless --dir "$work/run" --seed 1 --frames 2200 --keys "$work/game.keys" \
  --shot "1190:$work/reference/stage.png" --shot "1460:$work/reference/prompt.png" \
  --shot "2200:$work/reference/ranking.png" >/dev/null
# Data files the native game wrote, as saves an earlier page kept.
mkdir "$work/reference/earlier"
cp "$name_entry_saves"/*.dat "$work/reference/earlier/"

web_serve "$work/server.log"
trap 'kill "$web_server" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
NODE_PATH="$web_node_path" node web/test/browser_test.js "$web_url" "$work/reference" build-web/test
NODE_PATH="$web_node_path" node web/test/touch_test.js "$web_url" "$work/reference" build-web/test \
  "$PWD/build/bin/talvera-headless"
NODE_PATH="$web_node_path" node web/test/offline_test.js build-web "$work/reference" build-web/test
if $readme; then
  cp build-web/test/page.png docs/web-page.png
  echo "web_test: docs/web-page.png"
fi
