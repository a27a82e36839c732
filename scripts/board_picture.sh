#!/usr/bin/env bash
# Makes docs/board-page.png: the world board's page with real runs on it.
# Eight games are played by the runner's monkey (random keys from a seed, so
# the same seeds give the same games), each game's ranking replays are sent
# under one name with that name's key, and the picture is taken once every
# check has ended: each name's best verified run on the board, the others
# left out, the ones played with an aid rejected.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The board serves the game's page, so each run has its watch link.
[ -f build-web/index.html ] || bash scripts/web.sh
# shellcheck source=scripts/web_page.sh
source scripts/web_page.sh
web_browser_setup

work=$(mktemp -d)
build/bin/talvera-board --data "$work/data" --listen 127.0.0.1:0 --workers 2 --page build-web >"$work/board.out" 2>"$work/board.err" &
board=$!
trap 'kill "$board" 2>/dev/null || true; wait "$board" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
url=$(board_address "$work/board.out" "$board")
[ -n "$url" ] || { echo "board_picture: the board did not start"; cat "$work/board.err"; exit 1; }

seed=0
for name in vega orion lyra rigel deneb altair sirius spica; do
  seed=$((seed + 1))
  mkdir "$work/$name"
  (cd "$work/$name" && "$OLDPWD/build/bin/talvera-headless" --rules-only --seed "$seed" --frames 40000 \
    --monkey "$seed" >/dev/null) || true
  key=
  for replay in "$work/$name"/replays/rank*.replay; do
    [ -e "$replay" ] || continue
    answer=$(curl -sS -X POST ${key:+-H "Authorization: Bearer $key"} --data-binary "@$replay" \
      "${url}api/runs?name=$name")
    [ -n "$key" ] || key=$(sed -n 's/.*"key":"\([0-9a-f]*\)".*/\1/p' <<<"$answer")
    sed -n 's/.*"id":"\([0-9a-f]*\)".*/\1/p' <<<"$answer" >>"$work/ids"
  done
done
# Until no run waits for its check.
for _ in $(seq 300); do
  waiting=0
  while read -r id; do
    curl -sS "${url}api/runs/$id" | grep -q '"status":"queued"' && waiting=1 && break
  done <"$work/ids"
  [ "$waiting" = 0 ] && break
  sleep 0.2
done
NODE_PATH="$web_node_path" node -e '
const { openPage } = require("./web/test/page_driver");
(async () => {
  const { page, close } = await openPage();
  await page.setViewport({ width: 900, height: 640 });
  await page.goto(process.argv[1], { waitUntil: "load" });
  await page.screenshot({ path: "docs/board-page.png", fullPage: true });
  await close();
})().catch((error) => { console.error(error); process.exit(1); });
' "$url"
echo "board_picture: docs/board-page.png"
