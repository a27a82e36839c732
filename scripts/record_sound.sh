#!/usr/bin/env bash
# Plays about 40 s of the game in a real window under Xvfb -- title, the
# opening story and the first stage -- with SDL's "disk" audio driver writing
# everything the game sends to the sound device into a file, then reports how
# many samples reached full scale and how loud the mix was.
#   bash scripts/record_sound.sh GAME GAME_DIR OUT_DIR
# GAME_DIR is copied, so the settings and ranking files land in the copy.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
game=$(realpath "$1") assets=$2 out=$(realpath -m "$3")
mkdir -p "$out"
rm -rf "$out/run"
cp -a "$assets" "$out/run"
export game out TALVERA_VERSION
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  set -euo pipefail
  cd "$out/run"
  unset SDL_VIDEODRIVER
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.f32" "$game" & pid=$!
  win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --name "Ver $TALVERA_VERSION" 2>/dev/null | head -n 1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "no game window appeared"; kill $pid; exit 1; }
  xdotool windowfocus --sync "$win" || true
  press() { xdotool key --delay 60 "$@"; }
  hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
  sleep 3                      # title fades in
  press Return                 # "start"
  for _ in 1 2 3; do           # three story pages: stand, then fade out
    sleep 1.2; press Return; sleep 0.3; press Return
  done
  sleep 2
  end=$((SECONDS + 29))
  turn=0
  while [ $SECONDS -lt $end ]; do
    press space r
    if [ $((turn % 2)) -eq 0 ]; then hold Left 0.45; else hold Right 0.45; fi
    turn=$((turn + 1))
  done
  import -window root "$out/last-frame.png"
  kill -TERM $pid
  wait $pid || true
'
python3 - "$out/sound.f32" <<'EOF'
import array, math, sys
samples = array.array("f")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
full = sum(1 for s in samples if abs(s) >= 1.0)
peak = max((abs(s) for s in samples), default=0.0)
rms = math.sqrt(sum(s * s for s in samples) / max(len(samples), 1))
worst = 0
window = 8820  # 100 ms of stereo samples
clipped = [1 if abs(s) >= 1.0 else 0 for s in samples]
running = sum(clipped[:window])
worst = running
for i in range(window, len(clipped)):
    running += clipped[i] - clipped[i - window]
    worst = max(worst, running)
print(f"seconds {len(samples) / 2 / 44100:.1f}  samples {len(samples)}  full-scale {full}  "
      f"peak {peak:.4f} ({20 * math.log10(max(peak, 1e-9)):.2f} dBFS)  rms {20 * math.log10(max(rms, 1e-9)):.1f} dBFS  "
      f"worst 100 ms: {worst} of {window} clipped")
EOF
