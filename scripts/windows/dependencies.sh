#!/usr/bin/env bash
# Builds the libraries Talvera links for Windows, from Debian's source
# packages of the versions the Linux build links, into a static prefix:
#
#   scripts/windows/dependencies.sh BUILD_DIR
#
# The prefix, the unpacked sources and the libraries' build folders are kept
# in the user's cache (build_cache in scripts/lib.sh), in a folder named by
# this script, the toolchain, the compiler and the sources' versions: a clean
# clone finds them built, and a change to any of those builds them anew. A
# library whose stamp matches its source folder is not built again, so a
# second run returns at once. Prints the prefix.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=scripts/lib.sh
source "$root/scripts/lib.sh"
mkdir -p "$1"
host=x86_64-w64-mingw32
toolchain="$here/toolchain.cmake"
cache=$(build_cache windows "$(sha256sum "$here/dependencies.sh" "$toolchain" | cut -c1-64)
$($host-gcc-posix --version | head -n 1)
$(sha256sum /usr/$host/lib/libz.a /usr/$host/lib/pkgconfig/zlib.pc | cut -c1-64)
$(source_versions libsdl2-dev libpng-dev libjpeg62-turbo-dev libsdl2-image-dev libpixman-1-dev libogg-dev \
  libvorbis-dev googletest)")
# One build at a time in a cache folder (two checkouts may share it).
exec 9>"$cache/.lock"
flock 9
prefix="$cache/deps"
sources="$cache/sources"
work="$cache/deps-build"
export TALVERA_WINDOWS_PREFIX="$prefix"
mkdir -p "$prefix" "$sources" "$work"
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
launcher=()
cc_launcher=""
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cc_launcher="ccache "
fi

# The unpacked Debian source of an installed package (scripts/lib.sh).
source_of() { debian_source "$1" "$sources"; }

# build NAME SOURCE_FOLDER COMMAND...: runs the command in a fresh build
# folder unless the library was already built from that source.
build() {
  local name=$1 src=$2; shift 2
  local stamp="$prefix/.built-$name"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$src" ]; then return; fi
  echo "windows: building $name from $(basename "$src")" >&2
  rm -rf "${work:?}/$name"; mkdir -p "$work/$name"
  (cd "$work/$name" && "$@") >"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; echo "windows: $name failed (log: $work/$name.log)" >&2; exit 1; }
  echo "$src" >"$stamp"
}

cmake_library() { # SOURCE ARGS...
  local src=$1; shift
  cmake -S "$src" -B . -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "${launcher[@]}" "$@"
  cmake --build . -j "$jobs"
  cmake --install .
}

configure_library() { # SOURCE ARGS...
  local src=$1; shift
  "$src/configure" --host=$host --prefix="$prefix" --disable-shared --enable-static \
      CC="$cc_launcher$host-gcc-posix" AR=$host-gcc-ar-posix RANLIB=$host-gcc-ranlib-posix \
      CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" "$@"
}

sdl=$(source_of libsdl2-dev)
build sdl2 "$sdl" cmake_library "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# The console runner links the same library: the subsystem is each
# program's own choice, not the library's; and both keep their own main.
# (Every occurrence: SDL's file names -mwindows and SDL2main twice.)
sed -i -e 's/ -mwindows//g' -e 's/ -lSDL2main//g' -e 's/ -Dmain=SDL_main//g' "$prefix/lib/pkgconfig/sdl2.pc"

build zlib /usr/$host bash -c "mkdir -p '$prefix/include' '$prefix/lib' &&
  cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h '$prefix/include/' && cp /usr/$host/lib/libz.a '$prefix/lib/'"

sed -e "s|^prefix=.*|prefix=$prefix|" /usr/$host/lib/pkgconfig/zlib.pc >"$prefix/lib/pkgconfig/zlib.pc"

png=$(source_of libpng-dev)
build libpng "$png" bash -c "$(declare -f configure_library); prefix='$prefix' host=$host cc_launcher='$cc_launcher' configure_library '$png' && make -j$jobs install"

jpeg=$(source_of libjpeg62-turbo-dev)
build libjpeg-turbo "$jpeg" cmake_library "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_DEFAULT_LIBDIR=lib

image=$(source_of libsdl2-image-dev)
build sdl2-image "$image" cmake_library "$image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
  -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# SDL2_image's CMake build writes a pkg-config file for a shared library only.
cat >"$prefix/lib/pkgconfig/SDL2_image.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: SDL2_image
Description: image loading library for SDL2 (PNG and JPEG)
Version: $(dpkg-query -W -f='${source:Upstream-Version}' libsdl2-image-dev | sed -e 's/+.*//')
Requires: sdl2
Requires.private: libpng libjpeg
Libs: -L\${libdir} -lSDL2_image
Cflags: -I\${includedir}/SDL2
PC

pixman=$(source_of libpixman-1-dev)
build pixman "$pixman" bash -c "$(declare -f configure_library); prefix='$prefix' host=$host cc_launcher='$cc_launcher' configure_library '$pixman' \
  --disable-gtk --disable-libpng --disable-openmp && make -j$jobs -C pixman install && make install-pkgconfigDATA"

ogg=$(source_of libogg-dev)
build libogg "$ogg" cmake_library "$ogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
vorbis=$(source_of libvorbis-dev)
build libvorbis "$vorbis" cmake_library "$vorbis" -DBUILD_TESTING=OFF

# GoogleTest for the Windows test program, from Debian's googletest sources.
build googletest /usr/src/googletest cmake_library /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
echo "$prefix"
