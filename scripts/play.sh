#!/usr/bin/env bash
# Builds the game and its assets, nothing else, and starts it in a window.
# The Debian packages are installed first when one is missing (setup.sh),
# and the build is configured the first time only: a start with nothing
# changed goes straight to the window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The run folder the build generates the assets into (build/game unless configured otherwise).
game=$(sed -n 's/^TALVERA_GAME_DIR:PATH=//p' build/CMakeCache.txt)
targets=(--target talvera)
if grep -q '^TALVERA_GENERATE_ASSETS:BOOL=ON$' build/CMakeCache.txt; then targets+=(--target assets); fi
cmake --build build -j "$(nproc)" "${targets[@]}"
cd "${game:-build/game}"
exec "$OLDPWD/build/bin/talvera"
