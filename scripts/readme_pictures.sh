#!/usr/bin/env bash
# Makes the README's pictures from headless runs of the game, frame-exact for
# a seed and a key script, into docs/:
#   readme-title.png readme-story.png readme-stage.png readme-ranking.png
#   readme-play.gif (the first ball of the first stage, launch to just before
#   it is lost)
# Run it again whenever the game or its assets change; the same game gives
# byte-identical files. Needs the build (made first unless TALVERA_BUILD_DIR
# names one already built) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TALVERA_BUILD_DIR:-build}
[ -n "${TALVERA_BUILD_DIR:-}" ] || bash scripts/build.sh
runner=$build/bin/talvera-headless
game=${TALVERA_GAME_DIR:-build/game}
out=docs
for tool in convert "$runner"; do
  command -v "$tool" >/dev/null || { echo "readme_pictures: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A run folder of its own that reaches the assets: the runs neither read nor
# change the ranking and settings of whoever played from the build.
mkdir -p "$work/run" "$work/frames" "$out"
for folder in "$game"/*/; do ln -s "$(readlink -f "$folder")" "$work/run/"; done

run() {  # run KEY_SCRIPT_TEXT FRAMES SHOT...
  local keys=$1 frames=$2
  shift 2
  printf '%b' "$keys" > "$work/keys"
  "$runner" --dir "$work/run" --seed 1 --frames "$frames" --keys "$work/keys" "$@"
}
# Pictures without the encoder's dates, so that a new run changes nothing.
keep() { convert "$1" -strip -define png:exclude-chunks=date,time "$2"; }

# The title with its menu; the ranking from the title's second item.
run '' 400 --shot "400:$work/title.png"
run '252 +down\n253 -down\n254 +enter\n255 -enter\n' 560 --shot "560:$work/ranking.png"

# Start: the opening story (a page with its text), then the first stage.
# The ball is launched at frame 1700 and lost at about 2150.
start='252 +enter\n253 -enter\n1700 +space\n1701 -space\n'
shots=()
for frame in $(seq 1690 3 2140); do shots+=(--shot "$frame:$work/frames/$(printf '%05d' "$frame").png"); done
run "$start" 2140 --shot "1000:$work/story.png" --shot "1900:$work/stage.png" "${shots[@]}"

keep "$work/title.png" "$out/readme-title.png"
keep "$work/story.png" "$out/readme-story.png"
keep "$work/stage.png" "$out/readme-stage.png"
keep "$work/ranking.png" "$out/readme-ranking.png"
# 20 pictures a second (every third frame of 60), half size, one shared palette.
convert -delay 5 -loop 0 "$work"/frames/*.png -resize 50% -layers optimize +map "$out/readme-play.gif"
ls -l "$out"/readme-* | awk '{print "readme_pictures:", $5, $NF}'
