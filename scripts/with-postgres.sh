#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL 15 server and returns the command's status.
# Usage: scripts/with-postgres.sh COMMAND [ARGS...]
#
# The server lives in a temporary directory, listens on 127.0.0.1 at a free port and on a
# Unix socket in that directory, and is stopped and removed whatever happens. The command
# finds it through QVO_TEST_PG_HOST, QVO_TEST_PG_PORT, QVO_TEST_PG_USER, QVO_TEST_PG_PASSWORD
# and QVO_TEST_PG_DBNAME (also QVO_TEST_PG_SOCKET, the socket directory). As root the
# server runs as the user postgres (runuser); otherwise as the calling user.
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

pgbin=${QVO_PGBIN:-/usr/lib/postgresql/15/bin}
if [[ ! -x $pgbin/initdb ]]; then
  echo "with-postgres: $pgbin/initdb not found (Debian package postgresql-15)" >&2
  exit 1
fi

as_server=()
if (($(id -u) == 0)); then
  as_server=(runuser -u postgres --)
fi

base=$(mktemp -d "${TMPDIR:-/tmp}/qvo-pg.XXXXXX")
started=0
cleanup() {
  if ((started)); then
    "${as_server[@]}" "$pgbin/pg_ctl" -D "$base/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir "$base/sock"
if ((${#as_server[@]})); then
  chown -R postgres:postgres "$base"
fi
chmod 700 "$base"

if ! "${as_server[@]}" "$pgbin/initdb" -D "$base/data" -U postgres --auth=trust -E UTF8 \
  --locale=C.UTF-8 --no-sync >"$base/initdb.log" 2>&1; then
  cat "$base/initdb.log" >&2
  exit 1
fi

# A port where nothing answers; pg_ctl still fails cleanly when another process takes it
# first, and then the next candidate is tried.
port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=0
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 30000))
  port_is_free "$candidate" || continue
  if "${as_server[@]}" "$pgbin/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 30 \
    -o "-p $candidate -c listen_addresses=127.0.0.1 -k $base/sock -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off" start >/dev/null 2>&1; then
    started=1
    port=$candidate
    break
  fi
done
if ((!started)); then
  echo "with-postgres: the server did not start" >&2
  cat "$base/server.log" >&2 2>/dev/null || true
  exit 1
fi

"$pgbin/psql" -h "$base/sock" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
  -c "CREATE ROLE qvotest LOGIN PASSWORD 'qvotest'" \
  -c "CREATE DATABASE qvotest OWNER qvotest" >/dev/null

export QVO_TEST_PG_HOST=127.0.0.1
export QVO_TEST_PG_PORT=$port
export QVO_TEST_PG_SOCKET=$base/sock
export QVO_TEST_PG_USER=qvotest
export QVO_TEST_PG_PASSWORD=qvotest
export QVO_TEST_PG_DBNAME=qvotest

set +e
"$@"
status=$?
exit "$status"
