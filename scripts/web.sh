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
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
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

# The list of files the page fetches: those the title needs at once, and those
# that can arrive while the player is on the title (the music, the story
# pictures after the opening), in the order the game may want them.
python3 - "$out" shell/asset_paths.h <<'EOF'
import json, os, re, sys
out, header = sys.argv[1], open(sys.argv[2], encoding="utf-8").read()
# A row is written `Name = Kind("path", ...)` or, for a list, `Name[n] = {...}`.
def named(name):
    return re.search(r"\b" + name + r"\b[^=]*=\s*(?:\w+\()?(\{[^}]*\}|\"[^\"]*\")", header).group(1)
stage_music = re.findall(r'"([^"]*)"', named("StageMusic"))
late = [re.findall(r'"([^"]*)"', named(n))[0] for n in ("SettingsTrack", "ResultTrack", "FinalResultTrack")]
late = [late[0], stage_music[0], late[1], late[2]] + stage_music[1:]
late += [re.findall(r'"([^"]*)"', named(n))[0] for n in ("EarthTrueStrip", "EarthBadStrip", "SunNormalStrip")]
every = []
for folder in ("背景", "画像", "効果音", "音楽", "アニメ"):
    for root, _, files in os.walk(os.path.join(out, folder)):
        for name in sorted(files):
            every.append(os.path.relpath(os.path.join(root, name), out))
late = [path for path in late if path in every]
eager = [path for path in every if path not in late]
size = lambda path: os.path.getsize(os.path.join(out, path))
json.dump({"eager": [[p, size(p)] for p in eager], "late": [[p, size(p)] for p in late]},
          open(os.path.join(out, "files.json"), "w", encoding="utf-8"), ensure_ascii=False, indent=0)
print("web: %d files before the start (%.1f MB), %d later (%.1f MB)" % (
    len(eager), sum(map(size, eager)) / 1e6, len(late), sum(map(size, late)) / 1e6))
EOF
echo "web: built $out/index.html"
