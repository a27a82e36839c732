#!/usr/bin/env bash
# The world board's own page in Debian's Chromium (headless, driven by
# puppeteer-core over the DevTools protocol, as the web build's page is): the
# empty board, a replay sent with the page's form, the run's page until the
# run is verified, and the board with it; no console errors (a content
# security policy violation is one); the pages on a phone
# (web/test/board_page_test.js). Then the game's page as the board serves it
# at /play/: a run watched with ?replay= turn for turn as the native runner
# plays it, replays it must not play, a game played in the page sent to the
# board while offline and once the network is back, and on a phone the end
# of a watched replay and a game's offer to the board
# (web/test/board_play_test.js). Builds the web page first (scripts/web.sh).
# Leaves in build/board-test/ board.png, run.png, watch.png,
# board-after-page.png, and the phone's board-phone.png, name-phone.png,
# run-phone.png, phone-watch-ended.png, phone-offer.png and
# phone-offer-verified.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/web.sh
# shellcheck source=scripts/web_page.sh
source scripts/web_page.sh
web_browser_setup

work=$(mktemp -d)
mkdir -p "$work/game"
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n' >"$work/game/short.keys"
(cd "$work/game" && SDL_VIDEODRIVER=dummy "$OLDPWD/build/bin/talvera-headless" --rules-only --frames 2450 \
  --keys short.keys >/dev/null)
# Another game, which a name already taken cannot be given without its key.
mkdir -p "$work/other"
printf '252 +enter\n253 -enter\n1720 +space\n1721 -space\n2320 +q\n2420 -q\n' >"$work/other/short.keys"
(cd "$work/other" && SDL_VIDEODRIVER=dummy "$OLDPWD/build/bin/talvera-headless" --rules-only --frames 2470 \
  --keys short.keys >/dev/null)
build/bin/talvera-board --data "$work/data" --listen 127.0.0.1:0 --workers 1 --page build-web \
  >"$work/board.out" 2>"$work/board.err" &
board=$!
trap 'kill "$board" 2>/dev/null || true; wait "$board" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
url=$(board_address "$work/board.out" "$board")
[ -n "$url" ] || { echo "board_test: the board did not start"; cat "$work/board.err"; exit 1; }
mkdir -p build/board-test
NODE_PATH="$web_node_path" node web/test/board_page_test.js "$url" "$work/game/replays/last.replay" \
  "$work/other/replays/last.replay" build/board-test

# The run the form sent (by the id the board gives the game: of its canonical
# replay), as the native runner plays it.
run_id=$(python3 -c 'import sys; sys.path.insert(0, "tests"); import board_replays
print(board_replays.run_id(open(sys.argv[1], "rb").read()))' "$work/game/replays/last.replay")
build/bin/talvera-headless --rules-only --dir "$work/game" --replay "$work/game/replays/last.replay" \
  --trace "$work/native.trace" >/dev/null
NODE_PATH="$web_node_path" node web/test/board_play_test.js "$url" "$run_id" "$work/native.trace" build/board-test
