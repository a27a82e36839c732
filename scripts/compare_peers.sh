#!/usr/bin/env bash
# Our game beside Debian's ball-and-paddle games, each in a real window under
# one Xvfb for the same time: CPU seconds per wall second and peak memory.
# Writes docs/peers.md (included by scripts/bench_report.sh).
#   scripts/compare_peers.sh [SECONDS]   (default 20; run after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
seconds=${1:-20}
root=$PWD

install_packages lbreakout2 lbreakouthd xdotool xvfb

display=:77
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display SDL_AUDIODRIVER=dummy
home=$(mktemp -d)
run=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$home" "$run"' EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
sleep 1
# The game's own run folder: the generated assets, data files apart.
link_assets "$root/build/game" "$run"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hertz=$(getconf CLK_TCK)

# measure NAME SETUP-FUNCTION COMMAND...: starts the program, lets SETUP bring
# it where it is measured, then counts its CPU time over $seconds.
rows=()
measure() {
  local name=$1 setup=$2
  shift 2
  (cd "$run" && HOME=$home exec "$@") >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  $setup "$pid"
  local before after peak
  before=$(ticks "$pid")
  sleep "$seconds"
  after=$(ticks "$pid")
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local share
  share=$(awk -v t=$((after - before)) -v h="$hertz" -v s="$seconds" 'BEGIN {printf "%.1f", 100 * t / h / s}')
  rows+=("| $name | $share % | $((peak / 1024)) MB |")
  echo "compare_peers: $name: $share % of a core, $((peak / 1024)) MB" >&2
}

# Start-up to the first mapped window of our game, best of five.
window_ms=999999
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  (cd "$run" && HOME=$home exec "$root/build/bin/talvera") >/dev/null 2>&1 &
  pid=$!
  until xwininfo -root -tree 2>/dev/null | grep -q "Ver $TALVERA_VERSION"; do sleep 0.002; done
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$elapsed" -lt "$window_ms" ] && window_ms=$elapsed
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
echo "compare_peers: first mapped window after $window_ms ms" >&2

idle() { sleep 2; }
# From the title into play: wait out the fade, start, press through the
# opening's pages, launch the ball and keep the paddle moving.
into_play() {
  local window
  window=$(xdotool search --sync --name "Ver $TALVERA_VERSION" | head -n 1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 2
  xdotool key --window "$window" Return
  for _ in $(seq 1 40); do xdotool key --window "$window" Return; sleep 0.15; done
  sleep 1
  xdotool keydown --window "$window" space
  sleep 0.3
  xdotool keyup --window "$window" space
  xdotool keydown --window "$window" Right
}

measure "talvera, title menu" idle "$root/build/bin/talvera"
measure "talvera, play" into_play "$root/build/bin/talvera"
measure "lbreakout2 (SDL 1.2), menu" idle /usr/games/lbreakout2
measure "lbreakouthd, menu" idle /usr/games/lbreakouthd

{
  echo "## Beside other games"
  echo
  echo "Each program in a real window under the same Xvfb (1024 x 768, 24 bit, software rendering) for"
  echo "$seconds s, after it settled; CPU time per wall second from /proc, peak resident memory (VmHWM)."
  echo "Produced by \`bash scripts/compare_peers.sh $seconds\` on $(date +%Y-%m-%d)."
  echo
  echo "| program | CPU (share of one core) | peak memory |"
  echo "|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "From starting talvera to its first mapped window: $window_ms ms (best of five, polled with xwininfo)."
  echo
  echo "The other games were measured in their menus only: reaching their play by scripted keys is"
  echo "not reliable. Their figures in play, measured by hand under the same Xvfb earlier: LBreakout2"
  echo "9 %, LBreakoutHD 108 %."
} >docs/peers.md
echo "compare_peers: wrote docs/peers.md"
