#!/usr/bin/env bash
# Builds the libraries of the web build for WebAssembly from Debian's sources
# of the very versions the Linux build links: SDL2 (with its Emscripten
# backend), SDL2_image (PNG and JPEG through its bundled stb_image decoder),
# pixman, libogg and libvorbis. Emscripten's own ports download from the
# internet and are not used.
#
#   scripts/web_deps.sh BUILD_WEB_DIR
#
# Installs into BUILD_WEB_DIR/deps/prefix; a library already built is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(mkdir -p "$1/deps" && cd "$1/deps" && pwd)
prefix="$root/prefix"
sources="$root/src"
work="$root/build"
mkdir -p "$prefix" "$sources" "$work"
jobs=$(($(nproc) < 2 ? $(nproc) : 2))
# Debian's optimiser finds its acorn here when the machine's node is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH
flags="-O2"

source_of() { bash scripts/debian_source.sh "$1" "$sources"; }
done_mark() { echo "$prefix/.built-$1"; }

cmake_library() { # name source_dir cmake-options...
  local name=$1 dir=$2
  shift 2
  [ -f "$(done_mark "$name")" ] && return 0
  echo "web_deps: building $name" >&2
  rm -rf "${work:?}/$name"
  emcmake cmake -S "$dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
    { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
  touch "$(done_mark "$name")"
}

cmake_library sdl2 "$(source_of libsdl2-dev)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_library sdl2_image "$(source_of libsdl2-image-dev)" -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_INSTALL=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
  -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_PNG_SAVE=ON
cmake_library ogg "$(source_of libogg-dev)" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_library vorbis "$(source_of libvorbis-dev)" -DBUILD_TESTING=OFF

# pixman: its own autotools build, plain C (no SIMD paths for wasm).
if [ ! -f "$(done_mark pixman)" ]; then
  echo "web_deps: building pixman" >&2
  dir=$(source_of libpixman-1-dev)
  rm -rf "${work:?}/pixman" && cp -a "$dir" "$work/pixman"
  (
    cd "$work/pixman"
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared --enable-static \
      --disable-openmp --disable-loongson-mmi --disable-mmx --disable-sse2 --disable-ssse3 --disable-vmx \
      --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon --disable-arm-iwmmxt --disable-mips-dspr2 \
      --disable-gcc-inline-asm --disable-timers --disable-gtk --disable-libpng CFLAGS="$flags"
    emmake make -j "$jobs" -C pixman
    emmake make -C pixman install
    emmake make install-pkgconfigDATA
  ) >"$work/pixman.log" 2>&1 || { tail -40 "$work/pixman.log" >&2; exit 1; }
  touch "$(done_mark pixman)"
fi
echo "$prefix"
