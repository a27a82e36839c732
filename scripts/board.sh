#!/usr/bin/env bash
# Sets up, builds and starts the world board on http://127.0.0.1:8080/ with
# its data in the per-user data folder; any options go to talvera-board
# (--listen, --data or --database, --workers, --rate, --queue,
# --admin-token-file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/talvera-board "$@"
