#!/usr/bin/env bash
# Builds the world board, nothing else, and starts it on http://127.0.0.1:8080/
# with its data in the per-user data folder; any options go to talvera-board
# (--listen, --data or --database, --workers, --rate, --queue,
# --admin-token-file, --page; talvera-board --help lists them). The Debian
# packages are installed first when one is missing (setup.sh).
#
# The game's page at /play/ is the web build, build-web/, which this script
# does not make: it needs Emscripten, and its first build takes many minutes
# (the libraries). Build it with `bash scripts/web.sh`, before or after the
# board starts: a board without a page says so and serves the page from the
# moment it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target talvera-board
exec build/bin/talvera-board "$@"
