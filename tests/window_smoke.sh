#!/usr/bin/env bash
# Starts the game in a real window under Xvfb, checks the caption, takes a
# screenshot and closes it with SIGTERM (SDL turns it into a quit request).
set -euo pipefail
game=$1 rundir=$2 out=$3
mkdir -p "$out" "$rundir"
export out game rundir
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  set -euo pipefail
  cd "$rundir"
  unset SDL_VIDEODRIVER
  # The X and D-Bus client libraries keep a few blocks to the end; the leak
  # check belongs to the unit tests, which run our code without them.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$game" & pid=$!
  win=""
  for _ in $(seq 1 100); do
    win=$(xwininfo -root -tree 2>/dev/null | awk "/Ver 1.00/ {print \$1; exit}")
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no game window appeared"; kill $pid; exit 1; }
  caption=$(xprop -id "$win" _NET_WM_NAME | sed -e "s/^[^\"]*\"//" -e "s/\"$//")
  echo "caption: $caption"
  [ "$caption" = "ＴＡＬＶＥＲＡ Ver 1.00" ] || { echo "wrong caption"; kill $pid; exit 1; }
  sleep 2
  import -window root "$out/window.png"
  kill -TERM $pid
  wait $pid
  echo "closed with status $?"
'
test -s "$out/window.png"
