#!/usr/bin/env bash
# Cross-builds Talvera for 64-bit Windows with Debian's mingw-w64 and packs it:
#
#   build-windows/talvera-<version>-windows-x64.zip
#
# The libraries come from Debian's sources (scripts/windows/dependencies.sh)
# and are kept in ~/.cache/talvera/ (the build under build-windows/), so a
# second run, or a clean clone's first, takes seconds. The generated assets and the icon come from the Linux
# build in build/ (made first if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
root=$PWD
out=$root/build-windows

bash scripts/setup.sh

# The Linux build supplies the generated assets and the icon pictures.
if ! has_assets build/game || [ ! -f build/packaging/icons/256/talvera.png ]; then
  bash scripts/build.sh
fi

prefix=$(bash scripts/windows/dependencies.sh "$out" | tail -n 1)

# The icon at the sizes Windows shows it.
icon=$out/talvera.ico
icons=()
for size in 16 32 48 64 128 256; do icons+=("build/packaging/icons/$size/talvera.png"); done
if [ ! -f "$icon" ] || [ -n "$(find "${icons[@]}" -newer "$icon")" ]; then
  convert "${icons[@]}" "$icon"
fi

# pkg-config answers for the Windows prefix alone, with the libraries'
# static dependencies (the programs link everything in).
cat >"$out/pkg-config" <<SCRIPT
#!/bin/sh
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= exec pkg-config --static "\$@"
SCRIPT
chmod +x "$out/pkg-config"

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
TALVERA_WINDOWS_PREFIX="$prefix" cmake -S . -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPKG_CONFIG_EXECUTABLE="$out/pkg-config" -DCMAKE_PREFIX_PATH="$prefix" \
  -DTALVERA_GENERATE_ASSETS=OFF -DTALVERA_BENCHMARKS=OFF -DTALVERA_GAME_DIR="$root/build/game" \
  -DTALVERA_WINDOWS_ICON="$icon" "${launcher[@]}" >"$out/configure.log" || { cat "$out/configure.log"; exit 1; }
TALVERA_WINDOWS_PREFIX="$prefix" cmake --build "$out/build" -j 2

version=$(cat "$out/build/version.txt")
name=talvera-$version-windows-x64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
cp "$out/build/bin/talvera.exe" "$out/build/bin/talvera-headless.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
for folder in "${talvera_asset_folders[@]}"; do cp -a "build/game/$folder" "$stage/"; done
sed -e "s/@VERSION@/$version/" packaging/windows/readme.txt | sed -e 's/$/\r/' >"$stage/readme.txt"
# CMake's zip writer marks the Japanese names as UTF-8 (general purpose bit
# 11), which Explorer honours; Info-ZIP's zip here would leave them in the
# DOS code page.
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$out/$name.zip"
