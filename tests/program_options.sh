#!/usr/bin/env bash
# Every program of the build answers its command line alike: --help prints
# its usage on the standard output (status 0), --version prints "NAME
# VERSION" (status 0), an unknown option is named as unknown in one line on
# the standard error (status 2); none of them writes anything in the folder
# it runs in. Every program in BIN_DIR is checked but the test and benchmark
# programs, which answer GoogleTest's and Google Benchmark's own options.
#   tests/program_options.sh VERSION BIN_DIR WORK_DIR
set -euo pipefail
version=$1 bin=$2 work=$3
rm -rf "$work"
mkdir -p "$work/run"
cd "$work/run"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

failures=0
fail() { echo "program_options: $*" >&2; failures=$((failures + 1)); }

# One call: its status, with its standard output in ../out and error in ../err.
call() { # PROGRAM ARGUMENT...
  local status=0
  # A program that waits for ever (a window, a server) fails instead of hanging the test.
  timeout -k 5 60 "$@" >../out 2>../err </dev/null || status=$?
  echo "$status"
}

checked=()
for program in "$bin"/*; do
  name=$(basename "$program")
  [ -f "$program" ] && [ -x "$program" ] || continue
  case "$name" in
    *-tests | *-bench | fuzz_*) continue ;;
  esac
  checked+=("$name")
  # case: what is called, the status wanted, and what must be said where
  status=$(call "$program" --help)
  [ "$status" = 0 ] || fail "$name --help: status $status, not 0"
  grep -qi '^usage: ' ../out || fail "$name --help: no usage on the standard output: $(head -c 300 ../out)"
  [ ! -s ../err ] || fail "$name --help: wrote on the standard error: $(head -c 300 ../err)"

  status=$(call "$program" --version)
  [ "$status" = 0 ] || fail "$name --version: status $status, not 0"
  [ "$(cat ../out)" = "$name $version" ] || fail "$name --version: '$(head -c 300 ../out)', not '$name $version'"

  status=$(call "$program" --no-such-option)
  [ "$status" = 2 ] || fail "$name --no-such-option: status $status, not 2"
  [ "$(wc -l <../err)" = 1 ] && grep -q "unknown option '--no-such-option'" ../err ||
    fail "$name --no-such-option: not one line naming the unknown option: $(head -c 300 ../err)"
  [ ! -s ../out ] || fail "$name --no-such-option: wrote on the standard output: $(head -c 300 ../out)"

  left=$(ls -A)
  [ -z "$left" ] || { fail "$name left in the folder it ran in: $left"; rm -rf ./* ./.[!.]*; }
done

# The game and the runner at least: a build folder without them checks nothing.
for needed in talvera talvera-headless; do
  [[ " ${checked[*]} " == *" $needed "* ]] || fail "$needed is not in $bin"
done
echo "program_options: checked ${checked[*]}"
[ "$failures" = 0 ]
