#!/usr/bin/env bash
# A throw-away PostgreSQL 15 cluster for the tests: made and started when it is not running, on a
# Unix socket in a temporary folder of this checkout (no TCP port), run as the postgres system user
# when started by root (the server refuses to run as root). Safe to run again and again; the last
# line printed is the libpq connection string of the cluster.
#   tools/pg-setup.sh        start (or find running) and print the connection string
#   tools/pg-setup.sh stop   stop the cluster and remove its folder
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
# One folder per checkout, so that two working copies on one machine do not share a cluster.
key=$(cd "$(dirname "$0")/.." && pwd | cksum | cut -d' ' -f1)
base=${TMPDIR:-/tmp}/kovra-pg-$key
data=$base/data
socket=$base/socket
port=5432

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}
role() { if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi; }

if [ "${1:-}" = stop ]; then
  if [ -f "$data/postmaster.pid" ]; then
    as_server_user "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$base"
  exit 0
fi

[ -x "$bin/initdb" ] || {
  echo "PostgreSQL 15 is not installed ($bin): run tools/install-deps.sh" >&2
  exit 1
}

if ! as_server_user "$bin/pg_ctl" -D "$data" status >/dev/null 2>&1; then
  rm -rf "$base"
  mkdir -p "$data" "$socket"
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$base"
  # Trust on the socket alone: nothing listens on the network, and the cluster lives for one run.
  as_server_user "$bin/initdb" -D "$data" -U "$(role)" -E UTF8 --locale=C.UTF-8 -A trust -N >"$base/initdb.log" 2>&1 \
    || { cat "$base/initdb.log" >&2; exit 1; }
  as_server_user "$bin/pg_ctl" -D "$data" -l "$base/server.log" -w -t 30 \
    -o "-c listen_addresses='' -c unix_socket_directories='$socket' -p $port -c fsync=off -c max_connections=200" \
    start >/dev/null || { cat "$base/server.log" >&2; exit 1; }
fi
echo "host=$socket port=$port user=$(role) dbname=postgres"
