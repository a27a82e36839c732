#!/usr/bin/env bash
# Builds the Windows zip (scripts/windows.sh) and tests it under Wine:
#  1. the Windows unit tests (talvera-tests.exe, talvera-window-tests.exe),
#     none of them skipped but the few named below, each with its reason;
#  2. the same game to the frame: talvera-headless.exe and the Linux runner
#     play the seeded games of scripts/port_parity.sh (the scripted
#     start; a whole --clear-grid game from saves that let its points into
#     the ranking, through every stage, the ranking and the name entry; 30000
#     frames of real play) and must write byte-identical traces, states, data
#     files and replays, the same files on both sides; the runner is a
#     console program whose --help and --verify line and exit status reach
#     the console;
#  3. the runner sends a run to a world board through WinHTTP, offline first,
#     and watches it by its address;
#  4. a window smoke: talvera.exe from the unpacked zip under Wine on Xvfb
#     shows the title menu, compared with the Linux runner's picture of it,
#     keeps its window file beside it, and started again opens where that
#     file says.
# Results go to build-windows/test/.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
root=$PWD
out=$root/build-windows
zip=$(bash scripts/windows.sh | tail -n 1)
test_out=$out/test
# The read-only folder of an earlier run that was cut short (see below).
if [ -d "$test_out/read-only" ]; then chattr -R -i "$test_out/read-only" 2>/dev/null || true; chmod -R u+w "$test_out/read-only"; fi
rm -rf "$test_out"; mkdir -p "$test_out"

# Wine from Debian's wine64 (scripts/setup.sh), in a prefix of its own under build-windows/.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# The build machine's root is drive Z: for Wine.
winpath() { echo "Z:$1"; }
"$wine" wineboot --init >/dev/null 2>&1 || true

# The game is a windowed program; the runner and the tests are console
# programs, whose output and exit status a console keeps (Wine passes both
# on for either kind, so the header is what shows it).
for exe in talvera.exe:GUI talvera-headless.exe:CUI talvera-tests.exe:CUI talvera-window-tests.exe:CUI; do
  subsystem=$(x86_64-w64-mingw32-objdump -p "$out/build/bin/${exe%%:*}" | sed -n -e 's/^Subsystem.*(\(.*\))$/\1/p')
  [ "$subsystem" = "Windows ${exe##*:}" ] ||
    { echo "windows_test: ${exe%%:*} is a $subsystem program, not Windows ${exe##*:}"; exit 1; }
done

# The programs link no DLL beyond Windows' own.
for exe in talvera.exe talvera-headless.exe talvera-tests.exe talvera-window-tests.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$out/build/bin/$exe" | awk '/DLL Name/ {print tolower($3)}' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll|user32.dll|gdi32.dll|winmm.dll|imm32.dll|ole32.dll|oleaut32.dll|version.dll|setupapi.dll|\
      advapi32.dll|shell32.dll|msvcrt.dll|api-ms-win-*|cfgmgr32.dll|hid.dll|dinput8.dll|xinput*.dll|winhttp.dll) ;;
      *) echo "windows_test: $exe needs $dll, which Windows does not have"; exit 1 ;;
    esac
  done
done

# The Windows-only files of the platform stand on its floor like the others.
python3 tests/layers.py "$out/build" "$root"

# 1. Unit tests.
# The tests that may skip, each with its reason; any other skip fails.
declare -A may_skip=(
  [WindowsStores.StoreForeverWhenAsked]="the kill test's writer, which the kill test starts itself"
)
# A save folder the game truly cannot write to. Wine, run as root here,
# honours neither the read-only attribute nor a denying ACL on a folder, nor
# its Unix rights; an immutable folder (chattr +i) it does honour, as any
# refusal of the file system. "empty" holds nothing, "saves" the data files.
read_only=$test_out/read-only
mkdir -p "$read_only/empty" "$read_only/saves"
printf 'ranking\r\n' >"$read_only/saves/セーブデータ.dat"
printf 'settings' >"$read_only/saves/コンフィグ.dat"
if [ "$(id -u)" -eq 0 ]; then
  chattr +i "$read_only/empty" "$read_only/saves" 2>/dev/null || true
else
  chmod a-w "$read_only/empty" "$read_only/saves"
fi
if touch "$read_only/empty/probe" 2>/dev/null; then
  rm -f "$read_only/empty/probe"
  echo "windows_test: no read-only folder can be made here (root without chattr +i): that test is skipped"
  may_skip[WindowsSaveFolder.AReadOnlyGameFolderSendsTheSavesToTheProfileOrKeepsThemWithoutOne]="no read-only folder"
else
  TALVERA_READ_ONLY_FOLDER=$(winpath "$read_only")
  export TALVERA_READ_ONLY_FOLDER
fi
echo "windows_test: unit tests under Wine"
# The tests, and the window tests (the only ones that link the devices).
status=0
for tests in talvera-tests talvera-window-tests; do
  (cd "$test_out" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
     "$wine" "$out/build/bin/$tests.exe" --gtest_brief=1 --gtest_output="xml:$(winpath "$test_out/$tests.xml")" \
     >"$test_out/$tests.txt" 2>&1) || { status=$?; failed=$tests; break; }
done
chattr -R -i "$read_only" 2>/dev/null || true
chmod -R u+w "$read_only"
unset TALVERA_READ_ONLY_FOLDER
if [ $status -ne 0 ]; then
  tr -d '\r' <"$test_out/$failed.txt" | tail -n 60; echo "windows_test: unit tests failed ($failed.exe)"; exit 1
fi
for tests in talvera-tests talvera-window-tests; do tr -d '\r' <"$test_out/$tests.txt" | tail -n 3; done
skipped=$(python3 - "$test_out/talvera-tests.xml" "$test_out/talvera-window-tests.xml" <<'PY'
import sys, xml.etree.ElementTree as tree
for report in sys.argv[1:]:
    for case in tree.parse(report).iter("testcase"):
        if case.get("result") == "skipped" or case.find("skipped") is not None:
            print(case.get("classname") + "." + case.get("name"))
PY
)
unexpected=0
for test in $skipped; do
  if [ -n "${may_skip[$test]:-}" ]; then
    echo "  skipped: $test (${may_skip[$test]})"
  else
    echo "  SKIPPED: $test, which may not skip"; unexpected=1
  fi
done
[ $unexpected -eq 0 ] || { echo "windows_test: unit tests skipped"; exit 1; }

# 2. The same game to the frame (scripts/port_parity.sh), by the runner of
#    the unpacked zip.
unpacked="$test_out/展開 フォルダ"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
folder=$(ls -d "$unpacked"/talvera-*-windows-x64)
echo "windows_test: three seeded games, by the Linux runner and under Wine"
bash scripts/port_parity.sh --pictures --drive "$(winpath "")" windows "$test_out" "$folder" -- "$wine" "$folder/talvera-headless.exe"

# The runner in a console: its help, and its --verify line and status for the
# whole game's replay as kept and with a claim it does not reach.
echo "windows_test: the runner's console"
"$wine" "$folder/talvera-headless.exe" --help | tr -d '\r' | grep -q '^usage: talvera-headless ' ||
  { echo "windows_test: talvera-headless.exe --help printed no usage"; exit 1; }
sed -e 's/^claim score \([0-9]*\)/claim score 1\1/' "$test_out/windows/whole.last.replay" >"$test_out/forged.replay"
for check in "whole.last.replay:0:matches" "../forged.replay:1:does not match"; do
  replay=${check%%:*}; expected=${check#*:}; expected=${expected%%:*}; verdict=${check##*:}
  code=0
  line=$(cd "$folder" && "$wine" talvera-headless.exe --dir . --replay "$(winpath "$test_out/windows/$replay")" --verify |
         tr -d '\r' | tail -n 1) || code=$?
  echo "  --verify $(basename "$replay"): \"$line\", exit status $code"
  [ "$code" = "$expected" ] && [ "${line% $verdict}" != "$line" ] ||
    { echo "windows_test: expected \"... $verdict\" and exit status $expected"; exit 1; }
done

# The runner sends its runs to a world board (the Linux one) through
# WinHTTP: offline, the run waits; with the board running, the next start
# sends it and follows it to its place; the run is then watched by its
# address. Played with --rules-only, in a folder of its own.
echo "windows_test: sending to a world board through WinHTTP"
sending=$test_out/sending
mkdir -p "$sending/game"
printf '252 +enter\n253 -enter\n1700 +space\n1701 -space\n2300 +q\n2400 -q\n' >"$sending/short.keys"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
address=http://127.0.0.1:$port/
runner() { (cd "$sending/game" && "$wine" "$folder/talvera-headless.exe" --dir . --rules-only "$@" 2>"$sending/said.txt" |
            tr -d '\r'); }
said() { tr -d '\r' <"$sending/said.txt" | grep -qxF "talvera: $1" ||
           { echo "windows_test: not told \"$1\": $(cat "$sending/said.txt")"; exit 1; }; }
runner --keys "$(winpath "$sending/short.keys")" --frames 2450 --board "$address" --board-name wine >/dev/null
said "not sent: the world board is offline, the run waits"
build/bin/talvera-board --data "$sending/board" --listen "127.0.0.1:$port" --workers 1 >"$sending/board.out" \
  2>"$sending/board.err" &
board=$!
stop_board() { kill "$board" 2>/dev/null || true; wait "$board" 2>/dev/null || true; }
trap stop_board EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
[ -n "$(board_address "$sending/board.out" "$board")" ] ||
  { echo "windows_test: the board did not start: $(cat "$sending/board.err")"; exit 1; }
runner --frames 1 >/dev/null
said "sent: number 1 on the world board"
id=$(curl -sS "${address}api/names/wine" | grep -o '"id":"[0-9a-f]\{64\}"' | head -n 1 | cut -d'"' -f4)
[ -n "$id" ] || { echo "windows_test: the board holds no run of wine"; exit 1; }
line=$(runner --replay "${address}runs/$id" --verify | tail -n 1)
[ "${line% matches}" != "$line" ] || { echo "windows_test: the run watched by its address: \"$line\""; exit 1; }
echo "  sent and verified (run $id), watched by its address: \"$line\""
stop_board
trap - EXIT

# 4. The game in a window under Wine, on a virtual X display, from the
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
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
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
  error=$(compare -metric RMSE "$test_out/native/title.png" "$test_out/window.png" null: 2>&1 |
          sed -e 's/.*(\(.*\))/\1/' || true)
  awk -v e="$error" 'BEGIN { exit !(e < 0.03) }' && break
done
echo "  window against the Linux runner's title: RMSE $error (of 1)"
awk -v e="$error" 'BEGIN { exit !(e < 0.03) }' || { echo "windows_test: the window does not show the title menu"; exit 1; }
"$wine" taskkill /im talvera.exe >/dev/null 2>&1 || true
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
[ -s "$folder/window.dat" ] || { echo "windows_test: the game kept no window.dat beside it"; exit 1; }
echo "  closed; window.dat beside talvera.exe: $(tr -d '\r' <"$folder/window.dat" | paste -sd ' ')"

# Started again, the game opens where window.dat says: a place and size of
# its own, on the display the first start wrote down.
sed -i -e 's/^window .*/window 40 50 800 600/' "$folder/window.dat"
grep -qx "window 40 50 800 600" "$folder/window.dat" || { echo "windows_test: window.dat has no window line"; exit 1; }
(cd / && SDL_AUDIODRIVER=dummy "$wine" "$folder/talvera.exe" >"$test_out/window-again.log" 2>&1) & pid=$!
wait_for_window "Ver 1[.]00" 60 || {
  echo "windows_test: no game window appeared when started again"
  tr -d '\r' <"$test_out/window-again.log" | tail -n 30; exit 1; }
geometry=""
for _ in $(seq 1 50); do
  geometry=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
                                        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}')
  [ "$geometry" = "800x600+40+50" ] && break
  sleep 0.2
done
echo "  started again: window at $geometry"
[ "$geometry" = "800x600+40+50" ] || { echo "windows_test: the window did not open where window.dat says"; exit 1; }
"$wine" taskkill /im talvera.exe >/dev/null 2>&1 || true
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
grep -qx "window 40 50 800 600" <(tr -d '\r' <"$folder/window.dat") ||
  { echo "windows_test: closed again, window.dat no longer keeps the place"; exit 1; }
stop_window_smoke
trap - EXIT
echo "windows_test: all passed ($zip)"
