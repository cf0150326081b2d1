# shellcheck shell=bash
# A throw-away PostgreSQL 15 server on loopback for the tests and the benchmarks.
# Sourced:  . scripts/pg_server.sh; kw_pg_start [fast]; ...; kw_pg_stop
# After kw_pg_start: KW_PG_CONNINFO ("host=127.0.0.1 port=… user=kw dbname=postgres"),
# KW_PG_PORT and PGPASSFILE are exported. The role kw logs in with a random password over
# scram-sha-256; the password exists only in the password file, as in a real installation.
# "fast" turns off fsync for test runs; without it the server keeps its durable defaults.

KW_PG_BIN="${KW_PG_BIN:-/usr/lib/postgresql/15/bin}"
# Not $TMPDIR: the postgres user must be able to reach the folder, and leftovers are looked for here.
KW_PG_TMP="${KW_PG_TMP:-/tmp}"
KW_PG_DIR=""

# initdb and the server refuse to run as root: as root they run as the postgres user.
_kw_pg_as_server() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

_kw_pg_port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Servers whose script died without its exit trap (kill -9, power loss) would hold their
# port for ever: stop those, but never one whose owning script is still running.
_kw_pg_reap_leftovers() {
  local d owner
  for d in "$KW_PG_TMP"/kw-pg.*; do
    [ -d "$d" ] || continue
    owner="$(cat "$d/owner" 2>/dev/null || true)"
    if [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null; then continue; fi
    if [ -z "$owner" ] && [ -n "$(find "$d" -maxdepth 0 -mmin -1 2>/dev/null)" ]; then continue; fi
    if [ -f "$d/data/postmaster.pid" ]; then
      echo "pg: stopping a server left behind in $d"
      _kw_pg_as_server "$KW_PG_BIN/pg_ctl" -D "$d/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$d" 2>/dev/null || true
  done
}

kw_pg_start() {
  local mode="${1:-durable}" port="${KW_PG_PORT_BASE:-55432}" started="" opts pw
  if [ ! -x "$KW_PG_BIN/initdb" ]; then
    echo "pg: $KW_PG_BIN/initdb not found (package postgresql-15)" >&2
    return 1
  fi
  _kw_pg_reap_leftovers

  KW_PG_DIR="$(mktemp -d "$KW_PG_TMP/kw-pg.XXXXXX")"
  echo "$$" >"$KW_PG_DIR/owner"
  chmod 711 "$KW_PG_DIR"
  mkdir "$KW_PG_DIR/data" "$KW_PG_DIR/sock"
  chmod 700 "$KW_PG_DIR/data" "$KW_PG_DIR/sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$KW_PG_DIR/data" "$KW_PG_DIR/sock"; fi

  # Local (socket) logins are trusted: the socket folder is reachable only by the server's
  # own user. Every TCP login needs a password.
  if ! _kw_pg_as_server "$KW_PG_BIN/initdb" -D "$KW_PG_DIR/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 >"$KW_PG_DIR/initdb.log" 2>&1; then
    cat "$KW_PG_DIR/initdb.log" >&2
    return 1
  fi

  opts="-c listen_addresses=127.0.0.1 -c unix_socket_directories=$KW_PG_DIR/sock -c password_encryption=scram-sha-256"
  if [ "$mode" = fast ]; then opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"; fi
  # Another run may take a free port between the check and the start: try the next one.
  for _ in $(seq 1 40); do
    while _kw_pg_port_busy "$port"; do port=$((port + 1)); done
    if _kw_pg_as_server "$KW_PG_BIN/pg_ctl" -D "$KW_PG_DIR/data" -l "$KW_PG_DIR/data/server.log" -w -t 60 \
          -o "$opts -c port=$port" start >/dev/null 2>&1; then
      started=1
      break
    fi
    port=$((port + 1))
  done
  if [ -z "$started" ]; then
    echo "pg: the server did not start" >&2
    tail -n 30 "$KW_PG_DIR/data/server.log" >&2 2>/dev/null || true
    return 1
  fi

  pw="$(head -c 48 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')"
  pw="${pw:0:32}"
  # The password goes through standard input, never on a command line.
  _kw_pg_as_server "$KW_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$KW_PG_DIR/sock" -p "$port" -U postgres -d postgres \
    >/dev/null <<SQL
CREATE ROLE kw LOGIN CREATEDB PASSWORD '$pw';
SQL
  (umask 077 && printf '127.0.0.1:%s:*:kw:%s\n' "$port" "$pw" >"$KW_PG_DIR/pgpass")
  chmod 600 "$KW_PG_DIR/pgpass"

  export KW_PG_PORT="$port"
  export PGPASSFILE="$KW_PG_DIR/pgpass"
  export KW_PG_CONNINFO="host=127.0.0.1 port=$port user=kw dbname=postgres"
  unset PGPASSWORD

  # The same path the application takes: TCP, scram, password from the file, no prompt.
  if ! "$KW_PG_BIN/psql" -X -w -q -h 127.0.0.1 -p "$port" -U kw -d postgres -tAc 'SELECT 1' >/dev/null; then
    echo "pg: user kw cannot log in with the password file" >&2
    return 1
  fi
  echo "pg: PostgreSQL $("$KW_PG_BIN/postgres" -V | awk '{print $3}') on 127.0.0.1:$port ($mode), data in $KW_PG_DIR"
}

# Stops the server and removes its folder. With an argument, keeps the server log there.
kw_pg_stop() {
  local keep_log="${1:-}"
  [ -n "$KW_PG_DIR" ] && [ -d "$KW_PG_DIR" ] || return 0
  if [ -f "$KW_PG_DIR/data/postmaster.pid" ]; then
    _kw_pg_as_server "$KW_PG_BIN/pg_ctl" -D "$KW_PG_DIR/data" -m fast -w -t 60 stop >/dev/null 2>&1 ||
      _kw_pg_as_server "$KW_PG_BIN/pg_ctl" -D "$KW_PG_DIR/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  if [ -n "$keep_log" ] && [ -f "$KW_PG_DIR/data/server.log" ]; then
    { mkdir -p "$(dirname "$keep_log")" && cp "$KW_PG_DIR/data/server.log" "$keep_log"; } 2>/dev/null || true
  fi
  rm -rf "$KW_PG_DIR"
  echo "pg: server stopped"
  KW_PG_DIR=""
}
