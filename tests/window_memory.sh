#!/usr/bin/env bash
# The window remembered between runs, in a real window under Xvfb (a
# 1024 x 768 screen, no window manager): resized and moved, closed, opened
# again where it was; fullscreen kept; a file with CRLF line ends read as
# well; a window left partly off the screen, or on a display that is gone,
# opens wholly on the screen at its size; one larger than the screen or a
# broken file falls back to 640 x 480, centred. The headless runner never
# touches the file. The game plays in WORK_DIR, with the assets of RUN_FOLDER
# linked in.
#   tests/window_memory.sh GAME HEADLESS RUN_FOLDER WORK_DIR
set -euo pipefail
game=$1 headless=$2 rundir=$3 work=$4
source "$(dirname "$0")/virtual_display.sh"
source "$(dirname "$0")/../scripts/lib.sh"
rm -rf "$work"
link_assets "$rundir" "$work"
start_virtual_display 1024x768
cd "$work"
unset SDL_VIDEODRIVER
fail() {
  echo "window_memory: $*" >&2
  if [ -n "${pid:-}" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ -s game.out ]; then
    echo "window_memory: what the last game wrote:" >&2
    sed 's/^/  /' game.out >&2
  fi
  exit 1
}
geometry() {
  xwininfo -id "$win" | awk "/Absolute upper-left X/ {x = \$NF} /Absolute upper-left Y/ {y = \$NF}
                             /Width:/ {w = \$NF} /Height:/ {h = \$NF} END {print w \"x\" h \"+\" x \"+\" y}"
}
# Every start must show its window: a start that does not is a fault of the
# game (the virtual display never resets), and its output says which.
open_game() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_AUDIODRIVER=dummy "$game" >game.out 2>&1 &
  pid=$!
  local waited=0
  until wait_for_window "Ver 1[.]00" 1; do
    waited=$((waited + 1))
    [ "$waited" -lt 30 ] && kill -0 "$pid" 2>/dev/null || break
  done
  if [ -z "$win" ]; then
    local state="still running"
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && state="ended with status 0" || state="ended with status $?"
      pid=""
    fi
    fail "no game window after $waited s (the game $state," \
         "the X server $(kill -0 "$virtual_display_pid" 2>/dev/null && echo running || echo gone))"
  fi
  sleep 1
}
close_game() {
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
  [ ! -e window.dat.new ] || fail "window.dat.new was left behind"
}
expect_geometry() { local now; now=$(geometry); echo "$1: $now"; [ "$now" = "$2" ] || fail "$1: $now, not $2"; }
expect_file() { grep -qx "$1" window.dat || { cat window.dat >&2; fail "window.dat lacks \"$1\""; }; }
alt_enter() { xdotool windowfocus --sync "$win"; xdotool key alt+Return; sleep 1; }

open_game
expect_geometry "first start" "640x480+192+144"
xdotool windowsize "$win" 800 600
xdotool windowmove "$win" 40 50
sleep 1
expect_geometry "resized and moved" "800x600+40+50"
close_game
expect_file "window 40 50 800 600"
expect_file "fullscreen 0"

open_game
expect_geometry "opened again" "800x600+40+50"
alt_enter
close_game
expect_file "window 40 50 800 600"
expect_file "fullscreen 1"

open_game
alt_enter
expect_geometry "out of fullscreen" "800x600+40+50"
close_game
expect_file "fullscreen 0"

# As a text editor on Windows saves it; written back with LF alone.
sed -i 's/$/\r/' window.dat
open_game
expect_geometry "from a file with CRLF line ends" "800x600+40+50"
# Half off the screen's bottom right, then off its top left corner.
xdotool windowmove "$win" 600 400
sleep 1
expect_geometry "half off the screen" "800x600+600+400"
close_game
expect_file "window 600 400 800 600"
if grep -q $'\r' window.dat; then fail "window.dat was written with CR line ends"; fi

open_game
expect_geometry "brought back onto the screen" "800x600+224+168"
xdotool windowmove -- "$win" -300 -200
sleep 1
close_game
expect_file "window -300 -200 800 600"
open_game
expect_geometry "brought back from off the corner" "800x600+0+0"
# Grown past the screen: no display holds it.
xdotool windowsize "$win" 1100 800
sleep 1
close_game
expect_file "window 0 0 1100 800"
open_game
expect_geometry "larger than the screen" "640x480+192+144"
close_game

printf "display 1024 0 1280 1024 elsewhere\nwindow 1100 100 800 600\nfullscreen 0\n" >window.dat
open_game
expect_geometry "on a display no longer there" "800x600+224+100"
close_game

printf "window 40 50 800 600\n" >window.dat
open_game
expect_geometry "from a broken file" "640x480+192+144"
close_game
expect_file "window 192 144 640 480"

# The headless runner neither reads nor writes it.
cp window.dat before.dat
"$headless" --dir . --seed 1 --frames 30 >/dev/null
cmp -s window.dat before.dat || fail "the headless runner changed window.dat"
mkdir fresh
(cd fresh && "$headless" --dir . --seed 1 --frames 30 >/dev/null)
[ ! -e fresh/window.dat ] || fail "the headless runner wrote window.dat"
echo "window_memory: remembered, restored, fallen back as expected"
