#!/usr/bin/env bash
# Builds Talvera as a static web page into build-web/ with Debian's
# Emscripten: index.html, the game (talvera.js, talvera.wasm), its assets as
# the native game has them, and the runner for Node (talvera-headless.js).
# Serve the folder with any static file server:
#   python3 -m http.server -d build-web 8000     # then open http://localhost:8000/
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web

# Setup: the compiler, and Node for the runner and the browser test.
packages=(emscripten nodejs)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
# Debian's optimiser finds its acorn here when the machine's node is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The assets and the icon come from the native build.
if [ ! -d build/game/背景 ] || [ ! -x build/bin/talvera-icon ]; then bash scripts/build.sh; fi

prefix=$(bash scripts/web_deps.sh "$out")
jobs=$(($(nproc) < 2 ? $(nproc) : 2))
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" emcmake cmake -S . -B "$out/cmake" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -msimd128 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -msimd128 -DNDEBUG" \
  -DTALVERA_GENERATE_ASSETS=OFF -DTALVERA_BENCHMARKS=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >"$out/cmake.log" 2>&1 ||
  { tail -30 "$out/cmake.log" >&2; exit 1; }
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" cmake --build "$out/cmake" -j "$jobs" --target talvera talvera-headless

for program in talvera talvera-headless; do
  cp "$out/cmake/bin/$program.js" "$out/cmake/bin/$program.wasm" "$out/"
done
cp web/index.html web/page.js "$out/"
build/bin/talvera-icon 64 "$out/icon.png"
for folder in 背景 画像 効果音 音楽 アニメ; do
  rm -rf "${out:?}/$folder"
  cp -a "build/game/$folder" "$out/$folder"
done

# The list of files the page fetches, in three groups: what the title needs
# (fetched before the game starts), what the first stage, the settings and the
# ranking need (fetched from the title's first frame on), and what can wait
# until the title menu shows (the music, the later stages' bodies, the story
# pictures after the opening), each in the order the game may want them.
python3 - "$out" state/assets.h <<'EOF'
import json, os, re, sys
out, header = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
# A row is written `Name = Kind("path", ...)` or, for a list, `Name[n] = {...}`.
def paths(*names):
    found = []
    for name in names:
        value = re.search(r"\b" + name + r"\b[^=]*=\s*(?:\w+\()?(\{[^}]*\}|\"[^\"]*\")", header).group(1)
        found += [path for path in re.findall(r'"([^"]*)"', value) if "/" in path]
    return found
every = []
for folder in ("背景", "画像", "効果音", "音楽", "アニメ"):
    for root, _, files in os.walk(os.path.join(out, folder)):
        for name in sorted(files):
            every.append(os.path.relpath(os.path.join(root, name), out))
title = paths("TitlePicture", "Title2Picture", "TitleLettersTruePicture", "TitleLettersFalsePicture",
              "LinePicture", "LargeFontAStrip", "LargeFontBStrip", "SmallFontStrip")
# The effects come with the title: an effect is decoded once, when the game loads it.
title += [path for path in every if path.startswith("効果音/")]
# Each stage's body and track come ahead of the stage; the asteroid belt has no body.
stage_music = paths("StageMusic")
bodies = paths("OuterBodyPictures") + [None] + paths("InnerBodyPictures")
late = paths("SettingsTrack") + stage_music[:1] + paths("ResultTrack", "FinalResultTrack")
for body, track in zip(bodies[1:], stage_music[1:]):
    late += ([body] if body else []) + (paths("SandstormPicture") if track == stage_music[-1] else []) + [track]
late += paths("CongPicture", "Cong2Picture", "EarthTrueStrip", "EarthBadStrip", "SunNormalStrip")
first = paths("OpeningStrip", "BackPicture", "MaskPicture", "CoverPicture", "CoverBPicture") + bodies[:1]
first += paths("CellPictures", "FirstPaddlePicture", "PaddlePictures", "BallStrip", "MiniDigitsStrip", "DryadPicture",
              "ConfigPicture", "Config2Picture", "SliderPictures", "SliderKnobPicture", "ResultPicture",
              "Result2Picture", "CursorPicture")
missing = [path for path in title + first + late if path not in every]
if missing:
    sys.exit("web: not among the assets: " + ", ".join(missing))
soon = [path for path in dict.fromkeys(first + every) if path not in title and path not in late]
size = lambda path: os.path.getsize(os.path.join(out, path))
groups = {"eager": title, "soon": soon, "late": late}
json.dump({name: [[path, size(path)] for path in group] for name, group in groups.items()},
          open(os.path.join(out, "files.json"), "w", encoding="utf-8"), ensure_ascii=False, indent=0)
when = {"eager": "before the start", "soon": "from the title on", "late": "from the title menu on"}
for name, group in groups.items():
    print("web: %d files %s (%.2f MB)" % (len(group), when[name], sum(map(size, group)) / 1e6))
EOF
echo "web: built $out/index.html"
