#!/usr/bin/env bash
# Starts an installed Talvera through its launcher, as a player with an empty
# home, with no window and no sound device; stops it after a few seconds with
# SIGTERM and checks that it ran: a clean exit, a run folder of the player's
# own that reaches the installed assets, and nothing written under the
# installation.
#   packaging/check_installed.sh LAUNCHER INSTALLED_ROOT HOME
# INSTALLED_ROOT is the tree the launcher belongs to (the prefix, or the
# scratch root a package was unpacked into).
set -euo pipefail
launcher=$1 installed=$2 home=$3
seconds=${TALVERA_CHECK_SECONDS:-3}

fail() { echo "check_installed: $*" >&2; exit 1; }
listing() { find "$installed" -printf '%p %y %s %m %T@\n' | LC_ALL=C sort | sha256sum; }

# Starts the game the way a desktop would, with only these variables set.
run_game() {
  local status=0
  env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" "$launcher" &
  local pid=$!
  sleep "$seconds"
  kill -0 "$pid" 2>/dev/null || { wait "$pid" || status=$?; fail "the game ended on its own (status $status)"; }
  kill -TERM "$pid"
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the game ended with status $status after SIGTERM"
}

check_run_folder() {
  local run=$1 count=0
  [ -d "$run" ] || fail "no run folder $run"
  for link in "$run"/*; do
    [ -L "$link" ] || continue
    local target
    target=$(readlink -f "$link")
    case "$target" in
      "$(readlink -f "$installed")"/*) ;;
      *) fail "$link points outside the installation: $target" ;;
    esac
    [ -d "$target" ] || fail "$link leads nowhere"
    count=$((count + 1))
  done
  [ "$count" -eq 5 ] || fail "$run links $count asset folders, not 5"
}

mkdir -p "$home"
before=$(listing)
run_game
check_run_folder "$home/.local/share/talvera"
# A second start reuses the folder; XDG_DATA_HOME moves it.
run_game
run_game XDG_DATA_HOME="$home/elsewhere"
check_run_folder "$home/elsewhere/talvera"
# A file alone, as a file manager passes it, is a replay to watch, found
# from where the player is (a missing one: the game says so, status 2).
status=0
(cd "$home" && env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy "$launcher" gone.replay >"$home/replay.out" 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -qF "$home/gone.replay" "$home/replay.out" ||
  fail "a file given alone was not watched as a replay from where the player is (status $status: $(cat "$home/replay.out"))"
[ "$(listing)" = "$before" ] || fail "something was written under $installed"
echo "check_installed: ran ${seconds} s three times, run folders fine, installation untouched"
