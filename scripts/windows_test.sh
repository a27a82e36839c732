#!/usr/bin/env bash
# Builds the Windows zip (scripts/windows.sh) and tests it under Wine:
#  1. the Windows unit tests (talvera-tests.exe);
#  2. the same game to the frame: talvera-headless.exe and the Linux runner
#     play three seeded games (the README's scripted start; a whole
#     --clear-grid game from saves that let its points into the ranking,
#     through every stage, the ranking and the name entry; 30000 frames of
#     real play) and must
#     write byte-identical traces, states, data files and replays;
#  3. a window smoke: talvera.exe from the unpacked zip under Wine on Xvfb
#     shows the title menu, compared with the Linux runner's picture of it,
#     and keeps its window file beside it.
# Results go to build-windows/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
zip=$(bash scripts/windows.sh | tail -n 1)
test_out=$out/test
rm -rf "$test_out"; mkdir -p "$test_out"

# Wine from Debian's wine64 (scripts/setup.sh), in a prefix of its own under build-windows/.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# The build machine's root is drive Z: for Wine.
winpath() { echo "Z:$1"; }
"$wine" wineboot --init >/dev/null 2>&1 || true

# The programs link no DLL beyond Windows' own.
for exe in talvera.exe talvera-headless.exe talvera-tests.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$out/build/bin/$exe" | awk '/DLL Name/ {print tolower($3)}' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll|user32.dll|gdi32.dll|winmm.dll|imm32.dll|ole32.dll|oleaut32.dll|version.dll|setupapi.dll|\
      advapi32.dll|shell32.dll|msvcrt.dll|api-ms-win-*|cfgmgr32.dll|hid.dll|dinput8.dll|xinput*.dll) ;;
      *) echo "windows_test: $exe needs $dll, which Windows does not have"; exit 1 ;;
    esac
  done
done

# 1. Unit tests.
echo "windows_test: unit tests under Wine"
(cd "$test_out" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   "$wine" "$out/build/bin/talvera-tests.exe" --gtest_brief=1 >"$test_out/unit.txt" 2>&1) || {
  tr -d '\r' <"$test_out/unit.txt" | tail -n 60; echo "windows_test: unit tests failed"; exit 1; }
tr -d '\r' <"$test_out/unit.txt" | tail -n 3

# 2. The same game to the frame.
unpacked="$test_out/展開 フォルダ"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
folder=$(ls -d "$unpacked"/talvera-*-windows-x64)
keys=$root/tests/windows/keys
run() { # linux|windows NAME ARGS...
  local system=$1 name=$2; shift 2
  local dest=$test_out/$system work
  mkdir -p "$dest"
  work=$(mktemp -d)
  for asset in 背景 画像 効果音 音楽 アニメ; do ln -s "$folder/$asset" "$work/$asset"; done
  # Starting saves, the same for both runners, where the game asks for them.
  if [ -n "${saves:-}" ]; then cp "$saves"/*.dat "$work/"; fi
  if [ "$system" = linux ]; then
    (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$root/build/bin/talvera-headless" --dir . "$@" \
       --trace "$dest/$name.jsonl" --state "$dest/$name.state.json" >/dev/null)
  else
    local args=() a
    for a in "$@"; do case $a in /*) args+=("$(winpath "$a")") ;; *) args+=("$a") ;; esac; done
    (cd "$work" && "$wine" "$folder/talvera-headless.exe" --dir . "${args[@]}" \
       --trace "$(winpath "$dest/$name.jsonl")" --state "$(winpath "$dest/$name.state.json")" >/dev/null)
  fi
  for f in "$work"/*.dat "$work"/replays/*.replay; do [ -e "$f" ] && cp "$f" "$dest/$name.$(basename "$f")"; done
  rm -rf "$work"
}
# The whole game starts from the top inertia and a low ranking, so that its
# points enter the table and the name entry is played.
name_entry_saves=$test_out/saves
"$root/build/bin/talvera-name-entry-saves" "$name_entry_saves"
for system in linux windows; do
  echo "windows_test: three seeded games, $system runner"
  run $system start --seed 1 --frames 2100 --keys "$keys/start.keys" --shot "1900:$test_out/$system/start.png"
  saves=$name_entry_saves run $system cgfirst --seed 4 --frames 9000 --clear-grid --keys "$keys/cg.keys"
  shown=$(awk '/"Scene":4[,}]/ {print NR; exit}' "$test_out/$system/cgfirst.jsonl")
  [ -n "$shown" ] || { echo "windows_test: the $system runner never reached the ranking"; exit 1; }
  { cat "$keys/cg.keys"; for f in $((shown + 5)) $((shown + 10)) $((shown + 15)); do
      echo "$f +enter"; echo "$((f + 1)) -enter"; done; } >"$test_out/$system/whole.keys"
  saves=$name_entry_saves run $system whole --seed 4 --frames $((shown + 40)) --clear-grid --keys "$test_out/$system/whole.keys"
  run $system long --seed 3 --frames 30000 --keys "$keys/long.keys"
  run $system title --seed 1 --frames 600 --shot "600:$test_out/$system/title.png"
done
grep -q '"Scene":5[,}]' "$test_out/linux/whole.jsonl" ||
  { echo "windows_test: the whole game never reached the name entry"; exit 1; }
different=0
for file in $(cd "$test_out/linux" && ls *.jsonl *.state.json *.dat *.replay); do
  if cmp -s "$test_out/linux/$file" "$test_out/windows/$file"; then
    echo "  same: $file ($(wc -c <"$test_out/linux/$file") bytes)"
  else
    echo "  DIFFERENT: $file"; different=1
  fi
done
for file in whole.コンフィグ.dat whole.セーブデータ.dat whole.last.replay; do
  [ -f "$test_out/windows/$file" ] || { echo "windows_test: the whole game stored no $file"; different=1; }
done
for shot in start title; do
  pixels=$(compare -metric AE "$test_out/linux/$shot.png" "$test_out/windows/$shot.png" null: 2>&1 || true)
  echo "  $shot.png: $pixels pixels differ"
  [ "$pixels" = 0 ] || different=1
done
[ $different -eq 0 ] || { echo "windows_test: the Windows runner played another game"; exit 1; }

# 3. The game in a window under Wine, on a virtual X display, from the
#    unpacked folder (a Japanese name with a space): it shows the title menu,
#    and closed as a player closes it, keeps its window file beside it.
echo "windows_test: window smoke"
# The headless runs above leave Wine's server and desktop behind for a few
# seconds, made without a display; a program started while they live joins
# that desktop and never gets an X window. Start from a stopped server.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w
source "$root/tests/virtual_display.sh"
start_virtual_display 1024x768
stop_window_smoke() { "$wineserver" -k 2>/dev/null || true; stop_virtual_display; }
trap stop_window_smoke EXIT
rm -f "$folder/window.dat"
(cd / && SDL_AUDIODRIVER=dummy "$wine" "$folder/talvera.exe" >"$test_out/window.log" 2>&1) & pid=$!
wait_for_window "Ver 1[.]00.*640x480" 60 || {
  echo "windows_test: no game window appeared"; xwininfo -root -tree | head -30
  tr -d '\r' <"$test_out/window.log" | tail -n 30; exit 1; }
xprop -id "$win" _NET_WM_NAME WM_NAME | sed -e "s/^/  /"
# The game pauses while its window is not the active one. No window manager
# runs on the virtual display, so nothing activates it; Wine does once the
# window has the X input focus.
xdotool windowfocus --sync "$win"
# Wine draws in software here, more slowly than the game's 60 frames a
# second: the title menu comes when it comes, within a minute.
error=1
for _ in $(seq 1 30); do
  sleep 2
  import -window "$win" "$test_out/window.png"
  [ "$(identify -format "%wx%h" "$test_out/window.png")" = 640x480 ] || continue
  error=$(compare -metric RMSE "$test_out/linux/title.png" "$test_out/window.png" null: 2>&1 |
          sed -e 's/.*(\(.*\))/\1/' || true)
  awk -v e="$error" 'BEGIN { exit !(e < 0.03) }' && break
done
echo "  window against the Linux runner's title: RMSE $error (of 1)"
awk -v e="$error" 'BEGIN { exit !(e < 0.03) }' || { echo "windows_test: the window does not show the title menu"; exit 1; }
"$wine" taskkill /im talvera.exe >/dev/null 2>&1 || true
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
[ -s "$folder/window.dat" ] || { echo "windows_test: the game kept no window.dat beside it"; exit 1; }
echo "  closed; window.dat beside talvera.exe: $(head -n 1 "$folder/window.dat" | tr -d '\r')"
stop_window_smoke
trap - EXIT
echo "windows_test: all passed ($zip)"
