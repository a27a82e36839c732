#!/usr/bin/env bash
# Alt+Enter in a real window under Xvfb (a 1280 x 1024 screen), first with no
# window manager at all, then under openbox: fullscreen shows the whole
# picture, at twice the game's size and letterboxed (1280 x 960 at y 32,
# black above and below), and Alt+Enter again gives back the 640 x 480 window
# with the whole picture in it. The picture is the title menu standing still,
# compared with the headless runner's frame of it.
#   tests/window_fullscreen.sh GAME HEADLESS GAME_DIR WORK_DIR
set -euo pipefail
game=$1 headless=$2 game_dir=$3 work=$4
source "$(dirname "$0")/virtual_display.sh"
rm -rf "$work"
mkdir -p "$work/run" "$work/reference"
# Run folders of their own that reach the assets: the data files the runs
# write stay here.
for folder in "$game_dir"/*/; do
  ln -s "$(readlink -f "$folder")" "$work/run/"
  ln -s "$(readlink -f "$folder")" "$work/reference/"
done
(cd "$work/reference" && "$headless" --dir . --seed 1 --frames 600 --shot "600:$work/title.png" >/dev/null)

pid="" wm=""
stop_all() {
  for process in "$pid" "$wm"; do
    [ -n "$process" ] || continue
    kill "$process" 2>/dev/null || true
    wait "$process" 2>/dev/null || true
  done
  pid="" wm=""
  stop_virtual_display
}
start_virtual_display 1280x1024
trap stop_all EXIT
trap 'exit 143' TERM INT HUP
cd "$work/run"
unset SDL_VIDEODRIVER

fail() {
  echo "window_fullscreen: $*" >&2
  if [ -s "$work/game.out" ]; then
    echo "window_fullscreen: what the game wrote:" >&2
    sed 's/^/  /' "$work/game.out" >&2
  fi
  exit 1
}
geometry() {
  xwininfo -id "$win" | awk "/Absolute upper-left X/ {x = \$NF} /Absolute upper-left Y/ {y = \$NF}
                             /Width:/ {w = \$NF} /Height:/ {h = \$NF} END {print w \"x\" h \"+\" x \"+\" y}"
}
# Root mean square difference (0 to 1) of a picture from the title frame.
# (compare's status only says whether they differ at all.)
distance() { { compare -metric RMSE "$work/title.png" "$1" null: 2>&1 || true; } | sed -E 's/.*\((.*)\)/\1/'; }
close_enough() { awk -v d="$1" 'BEGIN {exit !(d < 0.02)}'; }
# Darkest possible: the letterbox bars.
black() { [ "$(convert "$1" -format '%[fx:maxima.r + maxima.g + maxima.b]' info:)" = 0 ]; }

# Waits, up to a minute, until what the screen shows is the title menu:
# `seen` is the window's own picture, or the screen's letterboxed picture
# brought to the game's size. Each look is one screenshot.
wait_for_picture() {
  local what=$1 last="" until=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$until" ]; do
    kill -0 "$pid" 2>/dev/null || fail "$what: the game has ended"
    if [ "$what" = window ]; then
      import -window "$win" "$work/seen.png" 2>/dev/null || { sleep 0.5; continue; }
    else
      import -window root "$work/screen.png"
      convert "$work/screen.png" -crop 1280x960+0+32 +repage -sample 640x480! "$work/seen.png"
    fi
    if [ "$(identify -format %wx%h "$work/seen.png")" = 640x480 ]; then
      last=$(distance "$work/seen.png")
      close_enough "$last" && return 0
    fi
    sleep 0.5
  done
  cp "$work/seen.png" "$work/last-$what.png"
  fail "$what: no whole title picture after a minute (last difference ${last:-none}, the window at $(geometry);" \
       "what was seen: $work/last-$what.png)"
}

alt_enter() { xdotool windowfocus --sync "$win"; xdotool key alt+Return; }

play() {  # play LABEL
  local label=$1
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$game" \
    >"$work/game.out" 2>&1 &
  pid=$!
  wait_for_window "Ver 1[.]00" 60 || fail "$label: no game window appeared"
  wait_for_picture window
  echo "window_fullscreen: $label: window $(geometry), the title whole"

  alt_enter
  wait_for_picture screen
  convert "$work/screen.png" -crop 1280x32+0+0 +repage "$work/bar.png"
  black "$work/bar.png" || fail "$label: the band above the picture is not black"
  convert "$work/screen.png" -crop 1280x32+0+992 +repage "$work/bar.png"
  black "$work/bar.png" || fail "$label: the band below the picture is not black"
  echo "window_fullscreen: $label: fullscreen $(geometry), the title whole at 1280 x 960, letterboxed"

  alt_enter
  wait_for_picture window
  [ "$(geometry | cut -d+ -f1)" = 640x480 ] || fail "$label: back from fullscreen at $(geometry), not 640 x 480"
  echo "window_fullscreen: $label: back to a window $(geometry), the title whole"

  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$label: the game ended with status $status"
}

play "no window manager"

command -v openbox >/dev/null || fail "openbox is missing (scripts/setup.sh installs it)"
openbox >"$work/openbox.out" 2>&1 &
wm=$!
# Up once it names itself on the root window.
for _ in $(seq 1 600); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$wm" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.out")"
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start within a minute"
play "openbox"
echo "window_fullscreen: the whole picture, fullscreen and windowed, with and without a window manager"
