#!/usr/bin/env bash
# Installs the Debian packages Talvera needs to build, run and test, and does
# nothing when they are all present.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libpixman-1-dev libvorbis-dev libogg-dev libx11-dev
  libcairo2-dev libfreetype-dev libjpeg-dev fonts-dejavu-core fonts-dejavu-extra
  # The game's runs sent to a world board (platform/http_curl.cpp).
  libcurl4-openssl-dev
  googletest libgtest-dev libbenchmark-dev
  # The command line of the Linux-only programs (tools/command_line.h).
  libcli11-dev
  # The world board (board/): the SHA-256 that names a run, its stores (SQLite,
  # and PostgreSQL through libpqxx, with a server for the tests), its JSON and
  # HTTP (docs/board.md says why these); curl for its tests, and nginx in front
  # of it with a certificate openssl makes (board_nginx). libseccomp: the
  # system-call filter each check of a run is played under.
  libssl-dev libsqlite3-dev libpqxx-dev postgresql nlohmann-json3-dev libboost-dev curl nginx openssl libseccomp-dev
  xvfb xauth x11-utils imagemagick debootstrap xdotool python3 appstream
  # A window manager for the window tests' runs under one (window_fullscreen).
  openbox
  clang libclang-rt-14-dev
  # The Windows build (scripts/windows.sh) and its tests under Wine (scripts/windows_test.sh).
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  libz-mingw-w64-dev dpkg-dev wine64 unzip
)
install_packages "${packages[@]}"
