# Sourced by the tests that open the game in a real window (tests/window_smoke.sh,
# tests/window_memory.sh, scripts/windows_test.sh): a virtual X display of
# their own, and the wait for the game's window on it.
#
#   start_virtual_display WIDTHxHEIGHT
#       Xvfb on a free display number, ready when this returns, DISPLAY
#       exported; it is stopped when the script exits (the script's own EXIT
#       trap, if it sets one, should call stop_virtual_display).
#   wait_for_window PATTERN SECONDS
#       sets `win` to the first window whose line in `xwininfo -root -tree`
#       matches PATTERN (an awk regular expression); false when none came.

start_virtual_display() {
  local size=$1 ready number
  ready=$(mktemp)
  # Xvfb writes the display number it took to fd 3 once it accepts clients.
  # -noreset: an X server resets when its last client leaves, and a game
  # started in that moment cannot connect (SDL then falls back to another
  # video driver and no window ever shows).
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
  virtual_display_pid=$!
  trap stop_virtual_display EXIT
  for _ in $(seq 1 200); do
    [ -s "$ready" ] && break
    kill -0 "$virtual_display_pid" 2>/dev/null || break
    sleep 0.05
  done
  number=$(tr -dc 0-9 <"$ready")
  rm -f "$ready"
  [ -n "$number" ] || { echo "virtual_display: Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$number
}

stop_virtual_display() {
  [ -n "${virtual_display_pid:-}" ] || return 0
  kill "$virtual_display_pid" 2>/dev/null || true
  wait "$virtual_display_pid" 2>/dev/null || true
  virtual_display_pid=""
}

wait_for_window() {
  local pattern=$1 seconds=$2
  win=""
  for _ in $(seq 1 $((seconds * 10))); do
    win=$(xwininfo -root -tree 2>/dev/null | awk -v pattern="$pattern" '$0 ~ pattern {print $1; exit}')
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}
