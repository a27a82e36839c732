#!/usr/bin/env bash
# The game's page built after the board started: a board started with --page
# naming a folder that holds no page yet answers /play/ with 404, says so,
# and serves the page once the folder holds one, without a restart. A --page
# that names no folder at all is refused at the start.
# usage: board_late_page.sh BOARD WORK_DIR
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../scripts/lib.sh"
board=$1 work=$2
rm -rf "$work"
mkdir -p "$work/page"
if "$board" --data "$work/data" --listen 127.0.0.1:0 --workers 0 --page "$work/missing" 2>"$work/refused.err"; then
  echo "board_late_page: a --page of no folder was taken"; exit 1
fi
grep -q "no folder $work/missing" "$work/refused.err" || { echo "board_late_page: refused: $(cat "$work/refused.err")"; exit 1; }

"$board" --data "$work/data" --listen 127.0.0.1:0 --workers 0 --page "$work/page" >"$work/board.out" 2>"$work/board.err" &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
url=$(board_address "$work/board.out" $pid)
[ -n "$url" ] || { echo "board_late_page: the board did not start"; cat "$work/board.err"; exit 1; }
grep -q "no game page yet" "$work/board.err" || { echo "board_late_page: nothing said of the page"; cat "$work/board.err"; exit 1; }
status=$(curl -sS -o /dev/null -w '%{http_code}' "${url}play/")
[ "$status" = 404 ] || { echo "board_late_page: /play/ before the page: $status"; exit 1; }

# The page as the web build leaves it: its index and its list of files, the
# list last (a half-copied page is not served: looked for again later).
echo '<!doctype html><title>late page</title>' >"$work/page/index.html"
echo '{"eager": [], "soon": [], "late": []}' >"$work/page/files.json"
# The board looks again every few seconds; 60 s without the page is a fault.
for _ in $(seq 600); do
  status=$(curl -sS -o "$work/play.html" -w '%{http_code}' "${url}play/")
  [ "$status" = 404 ] || break
  kill -0 $pid 2>/dev/null || { echo "board_late_page: the board ended"; cat "$work/board.err"; exit 1; }
  sleep 0.1
done
[ "$status" = 200 ] || { echo "board_late_page: /play/ after the page: $status"; cat "$work/board.err"; exit 1; }
cmp -s "$work/play.html" "$work/page/index.html" || { echo "board_late_page: /play/ is not the page's index"; exit 1; }
grep -q "the game's page at /play/, from $work/page" "$work/board.err" ||
  { echo "board_late_page: the page found was not told"; cat "$work/board.err"; exit 1; }
echo "board_late_page: /play/ served the page built after the start"
