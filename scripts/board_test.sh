#!/usr/bin/env bash
# The world board's own page in Debian's Chromium (headless, driven by
# puppeteer-core over the DevTools protocol, as the web build's page is): the
# empty board, a replay sent with the page's form, the run's page until the
# run is verified, and the board with it; no console errors (a content
# security policy violation is one). Leaves build/board-test/board.png and
# run.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# shellcheck source=scripts/web_page.sh
source scripts/web_page.sh
web_browser_setup

work=$(mktemp -d)
mkdir -p "$work/game"
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n' >"$work/game/short.keys"
(cd "$work/game" && SDL_VIDEODRIVER=dummy "$OLDPWD/build/bin/talvera-headless" --rules-only --frames 2450 \
  --keys short.keys >/dev/null)
build/bin/talvera-board --data "$work/data" --listen 127.0.0.1:0 --workers 1 >"$work/board.out" 2>"$work/board.err" &
board=$!
trap 'kill "$board" 2>/dev/null || true; wait "$board" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q serving "$work/board.out" && break; sleep 0.1; done
url=$(sed -n 's/^talvera-board: serving \(http:[^ ]*\) .*/\1/p' "$work/board.out")
[ -n "$url" ] || { echo "board_test: the board did not start"; cat "$work/board.err"; exit 1; }
mkdir -p build/board-test
NODE_PATH="$web_node_path" node web/test/board_page_test.js "$url" "$work/game/replays/last.replay" build/board-test
