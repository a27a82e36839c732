#!/usr/bin/env bash
# Runs a command beside a PostgreSQL of its own: a cluster made for it in a
# temporary folder (initdb, as the postgres user when run as root), started
# on a free port of 127.0.0.1, and stopped and removed after. The command
# finds it in TALVERA_TEST_POSTGRES (postgresql://board@127.0.0.1:PORT/board).
# usage: with_postgres.sh COMMAND...
set -euo pipefail
bin=$(find /usr/lib/postgresql -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "with_postgres: no PostgreSQL server (apt-get install postgresql)"; exit 1; }
work=$(mktemp -d /tmp/talvera-postgres-XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then
  # PostgreSQL refuses to run as root.
  chown postgres "$work"
  as=(runuser -u postgres --)
fi
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP  # so that the EXIT trap ends what was started
"${as[@]}" "$bin/initdb" -D "$work/data" -A trust -U board --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log"; exit 1; }
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
  -o "-k $work -p $port -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null ||
  { cat "$work/server.log"; exit 1; }
"${as[@]}" "$bin/createdb" -h 127.0.0.1 -p "$port" -U board board
export TALVERA_TEST_POSTGRES="postgresql://board@127.0.0.1:$port/board"
"$@"
