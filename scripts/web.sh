#!/usr/bin/env bash
# Builds Talvera as a static web page into build-web/ with Debian's
# Emscripten: index.html, the game (talvera.js, talvera.wasm), its assets as
# the native game has them, the web app manifest with the game's icon, the
# service worker that keeps the page for offline play (its list of files and
# their fingerprints made here), and the runner for Node (talvera-headless.js).
# Serve the folder with any static file server:
#   python3 -m http.server -d build-web 8000     # then open http://localhost:8000/
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
out=build-web

# Setup: the compiler, and Node for the runner and the browser test.
install_packages emscripten nodejs
# Debian's optimiser finds its acorn here when the machine's node is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The assets, their list and the icon come from the native build.
if ! has_assets build/game || [ ! -x build/bin/talvera-icon ] || [ ! -x build/bin/talvera-assetgen ]; then
  bash scripts/build.sh
fi
[ -x build/bin/talvera-assetgen ] ||
  { echo "web: build/bin/talvera-assetgen is missing (build/ made with TALVERA_GENERATE_ASSETS=OFF?)" >&2; exit 1; }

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
# The page's own files, served beside the game; the service worker keeps
# them with the game's code, the icons and the assets (a file the page loads
# belongs here, or the page misses it offline).
page_files=(index.html page.js watch.js board_client.js manifest.webmanifest)
cp "${page_files[@]/#/web/}" "$out/"
# The page's icon, and the sizes a phone or a desktop asks of an installed web app.
build/bin/talvera-icon 64 "$out/icon.png"
build/bin/talvera-icon 192 "$out/icon-192.png"
build/bin/talvera-icon 512 "$out/icon-512.png"
for folder in "${talvera_asset_folders[@]}"; do
  rm -rf "${out:?}/$folder"
  cp -a "build/game/$folder" "$out/$folder"
done
# The asset table's files by their names in it, from the program that wrote them.
build/bin/talvera-assetgen --list >"$out/cmake/assets.txt"

# The list of files the page fetches, in three groups: what the title needs
# (fetched before the game starts), what the first stage, the settings and the
# ranking need (fetched from the title's first frame on), and what can wait
# until the title menu shows (the music, the later stages' bodies, the story
# pictures after the opening), each in the order the game may want them.
python3 - "$out" "$out/cmake/assets.txt" "${talvera_asset_folders[@]}" <<'EOF'
import json, os, sys
out, listing, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
rows = {}  # name: its paths, one line `NAME<TAB>PATH` each
for line in open(listing, encoding="utf-8"):
    name, path = line.rstrip("\n").split("\t")
    rows.setdefault(name, []).append(path)
def paths(*names):
    unknown = [name for name in names if name not in rows]
    if unknown:
        sys.exit("web: the asset list has no " + ", ".join(unknown))
    return [path for name in names for path in rows[name]]
every = []
for folder in folders:
    for root, _, files in os.walk(os.path.join(out, folder)):
        for name in sorted(files):
            every.append(os.path.relpath(os.path.join(root, name), out))
title = paths("TitlePicture", "Title2Picture", "TitleLettersTruePicture", "TitleLettersFalsePicture",
              "LinePicture", "LargeFontAStrip", "LargeFontBStrip", "SmallFontStrip")
# The effects come with the title, their folder whole: an effect is decoded once,
# when the game loads it.
effects = os.path.dirname(paths("BounceSound")[0]) + "/"
title += [path for path in every if path.startswith(effects)]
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

# The service worker, with what it must know of this build: the game's version
# (as the game itself has it), every file of the page with a fingerprint
# (the first 16 hex digits of its SHA-256), the build's identity (a
# fingerprint of that list, so any changed file makes a new build) and the
# files it keeps on install: the page, the game's code and what the title needs.
python3 - "$out" "$out/cmake/generated/shell/version.h" web/service_worker.js "${page_files[@]}" <<'EOF'
import hashlib, json, os, re, sys
out, version_header, template = sys.argv[1:4]
version = re.search(r'#define TALVERA_VERSION "([^"]+)"', open(version_header, encoding="utf-8").read())
if not version:
    sys.exit("web: no TALVERA_VERSION in " + version_header)
manifest = json.load(open(os.path.join(out, "files.json"), encoding="utf-8"))
page = sys.argv[4:] + ["talvera.js", "talvera.wasm", "files.json", "icon.png", "icon-192.png", "icon-512.png"]
assets = [entry[0] for group in ("eager", "soon", "late") for entry in manifest[group]]
def fingerprint(path):
    with open(os.path.join(out, path), "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]
files = {path: fingerprint(path) for path in page + assets}
build_id = hashlib.sha256(json.dumps(files, sort_keys=True, ensure_ascii=False).encode("utf-8")).hexdigest()[:12]
build = {"version": version.group(1), "id": build_id, "files": files,
         "title": page + [entry[0] for entry in manifest["eager"]]}
text = open(template, encoding="utf-8").read()
line = "\nvar Build = null;\n"
if text.count(line) != 1:
    sys.exit("web: " + template + " has no single line `var Build = null;`")
text = text.replace(line, "\nvar Build = " + json.dumps(build, ensure_ascii=False) + ";\n")
with open(os.path.join(out, "service_worker.js"), "w", encoding="utf-8") as f:
    f.write(text)
print("web: service worker of version %s, build %s, %d files" % (build["version"], build_id, len(files)))
EOF
echo "web: built $out/index.html"
