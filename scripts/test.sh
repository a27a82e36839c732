#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (with the million-turn
# soak), the Debian package in a clean Debian 12 root, the tests again built
# with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets, the
# web build, the world board's page and the Windows build under Wine.
#   bash scripts/test.sh           everything, as CI runs it
#   bash scripts/test.sh --quick   the everyday loop: the normal build and its
#                                  tests without the soak; no package, no
#                                  sanitizer build, no fuzzing
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  --quick) quick=true ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
bash scripts/build.sh
if $quick; then
  (cd build && ctest --output-on-failure -j "$(nproc)" -LE soak)
  exit 0
fi
(cd build && ctest --output-on-failure -j "$(nproc)")

# The Debian package, installed into a clean Debian 12 and started headless.
bash scripts/package.sh
bash scripts/package_test.sh

# The sanitizer build reuses the run folder of the normal build.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVERA_SANITIZE=ON -DTALVERA_GENERATE_ASSETS=OFF \
      -DTALVERA_BENCHMARKS=OFF -DTALVERA_GAME_DIR="$PWD/build/game" >/dev/null
cmake --build build-asan -j "$(nproc)"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)")

# Every fuzz target for a fixed number of executions, under both sanitizers.
bash scripts/fuzz.sh 20000

# The web build: the runner under Node against the native one, and the page in
# headless Chromium.
bash scripts/web_test.sh

# The world board's own page in Chromium, with a run sent through its form.
bash scripts/board_test.sh

# The Windows build, cross-built with mingw-w64 from Debian's sources, and its
# tests under Wine: the unit tests, the seeded games to the frame against the
# Linux runner, and the game's window on a virtual display.
bash scripts/windows_test.sh
