#!/usr/bin/env bash
# Contact sheet of every picture in a run folder, each labelled with its path:
#   scripts/contact_sheet.sh [RUN_FOLDER] [OUTPUT]
# RUN_FOLDER defaults to build/game, OUTPUT to docs/assets-contact-sheet.png.
# Backgrounds, bodies and strips are shrunk; small pictures are enlarged with
# square pixels so that fonts and cells can be judged. Needs ImageMagick.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

run_folder=${1:-build/game}
output=${2:-docs/assets-contact-sheet.png}
tile=320        # largest side of one tile
columns=8
sheet_colour='#0b0d16'

if [[ ! -d "$run_folder" ]]; then
  echo "contact_sheet: no run folder $run_folder" >&2
  exit 1
fi
for tool in convert identify montage; do
  command -v "$tool" >/dev/null || { echo "contact_sheet: $tool (ImageMagick) is missing" >&2; exit 1; }
done

# Labels keep the Japanese folder names when a Japanese font is installed;
# otherwise the folders are spelled out in Latin letters.
label_font=$(fc-list :lang=ja file 2>/dev/null | head -n 1 | sed 's/: *$//' || true)
spell_folders() {
  local path=$1 i
  if [[ -z "$label_font" ]]; then
    for i in "${!talvera_asset_folders[@]}"; do
      if [[ $path == "${talvera_asset_folders[$i]}"/* ]]; then path=${talvera_asset_folders_latin[$i]}/${path#*/}; fi
    done
  fi
  printf '%s' "$path"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count=0
while IFS= read -r -d '' file; do
  relative=${file#"$run_folder"/}
  read -r width height < <(identify -format '%w %h\n' "${file}[0]")
  largest=$(( width > height ? width : height ))
  cells=$(( width / 320 ))
  target="$work/$(printf '%04d' "$count").miff"
  label="$(spell_folders "$relative") ${width}x${height}"
  if [[ $height -eq 240 && $(( width % 320 )) -eq 0 && $cells -gt 3 ]]; then
    # A long story strip: its pages laid out four to a row.
    convert "$file" -crop 320x240 +repage miff:- |
      montage - -tile 4x -geometry +2+2 -background "$sheet_colour" "$work/strip.png"
    convert "$work/strip.png" -resize "${tile}x${tile}>" -set label "$label" "$target"
  elif (( largest * 2 <= tile )); then
    # Small pictures grow by a whole factor, at most three, pixels kept square.
    factor=$(( tile / largest > 3 ? 3 : tile / largest ))
    convert "$file" -filter point -resize "$(( factor * 100 ))%" -set label "$label" "$target"
  else
    convert "$file" -resize "${tile}x${tile}>" -set label "$label" "$target"
  fi
  count=$(( count + 1 ))
done < <(find "$run_folder" -type f \( -name '*.png' -o -name '*.jpg' \) -print0 | LC_ALL=C sort -z)

if (( count == 0 )); then
  echo "contact_sheet: no pictures under $run_folder" >&2
  exit 1
fi

mkdir -p "$(dirname "$output")"
font_option=(-font DejaVu-Sans)
[[ -n "$label_font" ]] && font_option=(-font "$label_font")
montage "$work"/*.miff -tile "${columns}x" -geometry "${tile}x${tile}>+8+8" \
  -background "$sheet_colour" -fill '#d6def0' "${font_option[@]}" -pointsize 13 \
  -title "Talvera assets: $run_folder" "$output"
echo "contact_sheet: $count pictures -> $output"
