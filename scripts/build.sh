#!/usr/bin/env bash
# Configures and builds Talvera into build/ (programs in build/bin, the run
# folder with the generated assets in build/game).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
