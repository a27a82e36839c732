#!/usr/bin/env bash
# Measures the world board (bench/bench_board.cpp): submissions and board
# reads through HTTP from 8 clients (per second, p50 and p99), and its reads
# as it grows to 1 k, 100 k and 1 M runs, on SQLite and on a PostgreSQL the
# script starts (tests/with_postgres.sh); then a whole game's check
# (bench/bench_verify.cpp). The figures are in docs/board.md.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash tests/with_postgres.sh build/bin/talvera-board-bench "$@"
build/bin/talvera-bench --benchmark_filter=VerifyLongGame
