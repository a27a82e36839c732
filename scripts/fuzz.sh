#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz and runs each one for a fixed
# number of executions from seed corpora made of the game's own files. Fails
# on the first crash, leak, sanitizer report or time-out.
# usage: scripts/fuzz.sh [EXECUTIONS_PER_TARGET]   (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
root=$PWD
game="$root/build/game"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVERA_FUZZ=ON \
  -DTALVERA_SANITIZE=ON -DTALVERA_GENERATE_ASSETS=OFF -DTALVERA_BENCHMARKS=OFF \
  -DTALVERA_GAME_DIR="$game" >/dev/null
mapfile -t targets < "$build/fuzz-targets.txt"
cmake --build "$build" -j "$(nproc)" --target talvera-headless fuzz_all

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks of the libraries we cannot mend, each with its reason.
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
bash fuzz/make_corpus.sh "$game" "$build/bin/talvera-headless" "$build/bin/fuzz_sound_seeds" "$build/seeds"
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  # A fresh working corpus each time: the same seeds and the same random
  # seed make the same run.
  rm -rf "$build/corpus/$target"
  mkdir -p "$build/corpus/$target"
  echo "fuzz: $target, $runs executions"
  "$build/bin/fuzz_$target" -runs="$runs" -seed=1 -max_len=65536 -timeout=20 -rss_limit_mb=3072 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
    "$build/corpus/$target" "$build/seeds/$target" 2>&1 | tail -n 25
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target failed (status $status); the input is in $build/artifacts/" >&2
    exit 1
  fi
done
echo "fuzz: every target ran $runs executions without a fault"
