#!/usr/bin/env bash
# Starts the game in a real window under Xvfb, checks the caption, takes a
# screenshot and closes it with SIGTERM (SDL turns it into a quit request).
set -euo pipefail
game=$1 rundir=$2 out=$3
source "$(dirname "$0")/virtual_display.sh"
mkdir -p "$out" "$rundir"
start_virtual_display 800x600
cd "$rundir"
unset SDL_VIDEODRIVER
# The X and D-Bus client libraries keep a few blocks to the end; the leak
# check belongs to the unit tests, which run our code without them.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$game" & pid=$!
wait_for_window "Ver 1[.]00" 30 || { echo "no game window appeared"; kill $pid; exit 1; }
caption=$(xprop -id "$win" _NET_WM_NAME | sed -e "s/^[^\"]*\"//" -e "s/\"$//")
echo "caption: $caption"
[ "$caption" = "ＴＡＬＶＥＲＡ Ver 1.00" ] || { echo "wrong caption"; kill $pid; exit 1; }
sleep 2
import -window root "$out/window.png"
kill -TERM $pid
wait $pid
echo "closed with status $?"
test -s "$out/window.png"
