#!/usr/bin/env bash
# Builds the libraries of the web build for WebAssembly from Debian's sources
# of the very versions the Linux build links: SDL2 (with its Emscripten
# backend), SDL2_image (PNG and JPEG through its bundled stb_image decoder),
# pixman, libogg and libvorbis. Emscripten's own ports download from the
# internet and are not used.
#
# The sources are compiled directly, with the settings each library keeps
# for Emscripten (SDL's SDL_config_emscripten.h) or that a wasm target fixes:
# their configure scripts would test, one compile and link at a time, what
# is known beforehand, and that takes longer than building them.
#
#   scripts/web_deps.sh BUILD_WEB_DIR
#
# Installs into a prefix (headers, static libraries and pkg-config files) in
# the user's cache (build_cache in scripts/lib.sh), in a folder named by this
# script, the compiler and the sources' versions: a clean clone finds the
# libraries built, and a change to any of those builds them anew. Prints the
# prefix; a library already built there is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/lib.sh
source scripts/lib.sh
mkdir -p "$1"
root=$(build_cache web "$(sha256sum scripts/web_deps.sh | cut -c1-64)
$(source_versions emscripten libsdl2-dev libsdl2-image-dev libpixman-1-dev libogg-dev libvorbis-dev)")
# One build at a time in a cache folder (two checkouts may share it).
exec 9>"$root/.lock"
flock 9
prefix="$root/prefix"
sources="$root/src"
work="$root/build"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$sources" "$work"
jobs=$(($(nproc) < 2 ? $(nproc) : 2))
# Debian's optimiser finds its acorn here when the machine's node is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

source_of() { debian_source "$1" "$sources"; }
built() { [ -f "$prefix/.built-$1" ]; }
mark_built() { touch "$prefix/.built-$1"; }

# compile NAME SOURCE_DIR "FLAGS" FILES...: a static library libNAME.a of the files.
compile() {
  local name=$1 dir=$2 flags=$3
  shift 3
  local objects="$work/$name"
  rm -rf "$objects" && mkdir -p "$objects"
  echo "web_deps: building $name ($# files)" >&2
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'o="$1/$(echo "$3" | tr / _).o"; case "$3" in /*) c="$3" ;; *) c="$0/$3" ;; esac
     emcc -O2 -w $2 -c "$c" -o "$o" || { echo "failed: $3" >&2; exit 255; }' \
    "$dir" "$objects" "$flags" {}
  rm -f "$prefix/lib/lib$name.a"
  emar rcs "$prefix/lib/lib$name.a" "$objects"/*.o
}

pc_file() { # NAME VERSION LIBS CFLAGS
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 for WebAssembly, from Debian's source
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir} $4
EOF
}

# The .c files directly inside each folder.
c_files_in() { # DIR SUBDIR...
  local dir=$1
  shift
  for sub in "$@"; do (cd "$dir" && ls "$sub"/*.c); done
}

# ---- SDL2: the files its own Emscripten configuration asks for.
if ! built sdl2; then
  dir=$(source_of libsdl2-dev)
  files=$(c_files_in "$dir" src src/atomic src/audio src/audio/emscripten src/audio/dummy src/audio/disk \
    src/cpuinfo src/dynapi src/events src/file src/filesystem/emscripten src/haptic src/haptic/dummy \
    src/joystick src/joystick/emscripten src/loadso/dlopen src/locale src/locale/emscripten src/main/dummy \
    src/misc src/misc/emscripten src/power src/power/emscripten src/render src/render/software \
    src/render/opengles2 src/sensor src/sensor/dummy src/stdlib src/thread src/thread/generic src/timer \
    src/timer/unix src/video src/video/emscripten src/video/dummy src/video/yuv2rgb)
  # shellcheck disable=SC2086
  compile SDL2 "$dir" "-I$dir/include" $files
  rm -rf "$prefix/include/SDL2" && mkdir -p "$prefix/include/SDL2"
  cp "$dir"/include/*.h "$prefix/include/SDL2/"
  pc_file sdl2 2.26.5 "-lSDL2" "-I\${includedir}/SDL2"
  mark_built sdl2
fi

# ---- SDL2_image: PNG and JPEG through stb_image, PNG saving through miniz;
# the other formats' files only answer that they are not supported.
if ! built sdl2_image; then
  dir=$(source_of libsdl2-image-dev)
  # shellcheck disable=SC2046
  compile SDL2_image "$dir" "-I$prefix/include/SDL2 -DUSE_STBIMAGE -DLOAD_PNG -DLOAD_JPG -DSDL_IMAGE_SAVE_PNG=1 \
    -DSDL_IMAGE_SAVE_JPG=0" $(cd "$dir" && printf '%s\n' IMG*.c | grep -vx IMG_WIC.c)
  cp "$dir/SDL_image.h" "$prefix/include/SDL2/"
  pc_file SDL2_image 2.6.3 "-lSDL2_image" "-I\${includedir}/SDL2"
  mark_built sdl2_image
fi

# ---- pixman: its C paths and its SSE2 paths, which Emscripten maps onto
# WebAssembly's SIMD instructions (every browser that runs the game has them).
# The SSE2 paths give the same pixels as the C ones, and hold the fast paths
# the game's drawing needs (a picture through a constant alpha, among others).
# A wasm machine has no CPU flags to ask: the file that asks for them gives
# way to one that takes the SSE2 paths at once.
if ! built pixman-sse2; then
  dir=$(source_of libpixman-1-dev)
  version=$(sed -n 's/^ *version *: *.\([0-9.]*\).,*$/\1/p' "$dir/meson.build" | head -1)
  IFS=. read -r major minor micro <<<"$version"
  mkdir -p "$work/pixman-include"
  sed -e "s/@PIXMAN_VERSION_MAJOR@/$major/" -e "s/@PIXMAN_VERSION_MINOR@/$minor/" \
      -e "s/@PIXMAN_VERSION_MICRO@/$micro/" "$dir/pixman/pixman-version.h.in" >"$work/pixman-include/pixman-version.h"
  cat >"$work/pixman-include/config.h" <<'EOF'
#define PACKAGE "pixman"
#define HAVE_BUILTIN_CLZ 1
#define HAVE_STDINT_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_UNISTD_H 1
#define HAVE_POSIX_MEMALIGN 1
#define SIZEOF_LONG 4
#define TLS __thread
EOF
  cat >"$work/pixman-include/pixman-wasm-simd.c" <<'EOF'
#include <config.h>
#include "pixman-private.h"

pixman_implementation_t *
_pixman_x86_get_implementations (pixman_implementation_t *imp)
{
    return _pixman_implementation_create_sse2 (imp);
}
EOF
  files=$(sed -n 's/^\t\(pixman[-a-z0-9]*\.c\).*/pixman\/\1/p' "$dir/pixman/Makefile.sources" | grep -v pixman-x86.c)
  # shellcheck disable=SC2086
  compile pixman-1 "$dir" "-DHAVE_CONFIG_H -DUSE_SSE2 -msimd128 -msse2 -I$work/pixman-include -I$dir/pixman" $files \
    pixman/pixman-sse2.c "$work/pixman-include/pixman-wasm-simd.c"
  mkdir -p "$prefix/include/pixman-1"
  cp "$dir/pixman/pixman.h" "$work/pixman-include/pixman-version.h" "$prefix/include/pixman-1/"
  pc_file pixman-1 "$version" "-lpixman-1" "-I\${includedir}/pixman-1"
  mark_built pixman-sse2
fi

# ---- libogg and libvorbis (the decoder and vorbisfile).
if ! built ogg; then
  dir=$(source_of libogg-dev)
  mkdir -p "$prefix/include/ogg"
  sed -e 's/@INCLUDE_INTTYPES_H@/1/' -e 's/@INCLUDE_STDINT_H@/1/' -e 's/@INCLUDE_SYS_TYPES_H@/1/' \
      -e 's/@SIZE16@/int16_t/' -e 's/@USIZE16@/uint16_t/' -e 's/@SIZE32@/int32_t/' -e 's/@USIZE32@/uint32_t/' \
      -e 's/@SIZE64@/int64_t/' -e 's/@USIZE64@/uint64_t/' "$dir/include/ogg/config_types.h.in" \
      >"$prefix/include/ogg/config_types.h"
  cp "$dir/include/ogg/ogg.h" "$dir/include/ogg/os_types.h" "$prefix/include/ogg/"
  compile ogg "$dir" "-I$prefix/include" src/framing.c src/bitwise.c
  pc_file ogg 1.3.5 "-logg" ""
  mark_built ogg
fi
if ! built vorbis; then
  dir=$(source_of libvorbis-dev)
  compile vorbis "$dir" "-I$prefix/include -I$dir/include -I$dir/lib" lib/mdct.c lib/smallft.c lib/block.c \
    lib/envelope.c lib/window.c lib/lsp.c lib/lpc.c lib/analysis.c lib/synthesis.c lib/psy.c lib/info.c \
    lib/floor1.c lib/floor0.c lib/res0.c lib/mapping0.c lib/registry.c lib/codebook.c lib/sharedbook.c \
    lib/lookup.c lib/bitrate.c
  compile vorbisfile "$dir" "-I$prefix/include -I$dir/include" lib/vorbisfile.c
  mkdir -p "$prefix/include/vorbis"
  cp "$dir"/include/vorbis/codec.h "$dir"/include/vorbis/vorbisfile.h "$prefix/include/vorbis/"
  pc_file vorbis 1.3.7 "-lvorbis" ""
  pc_file vorbisfile 1.3.7 "-lvorbisfile -lvorbis -logg" ""
  mark_built vorbis
fi
echo "$prefix"
