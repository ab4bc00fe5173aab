#!/usr/bin/env bash
# A throwaway PostgreSQL server for the service's tests and benchmark: initdb and pg_ctl
# in a temporary folder, on a free loopback port, trust authentication for loopback
# only. Run as root, the server runs as the postgres user (initdb refuses root).
#   postgres.sh start STATE_DIR [durable]   writes STATE_DIR/url (a superuser URL)
#   postgres.sh stop STATE_DIR
# Tests need no durability across a crash of the server itself, so by default it skips
# fsync; "durable" keeps PostgreSQL's own settings (for the benchmark).
set -euo pipefail
command=${1:?start or stop}
state=${2:?state folder}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
[[ -n "$bindir" ]] || bindir=$(dirname "$(command -v initdb)")
as_server() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$command" in
start)
  settings="-c listen_addresses=127.0.0.1 -c max_connections=300"
  [[ "${3:-}" == durable ]] || settings+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  mkdir -p "$state"
  cluster=$(mktemp -d /tmp/pb-postgres-XXXXXX)
  echo "$cluster" > "$state/cluster"
  [[ $(id -u) -ne 0 ]] || chown postgres "$cluster"
  as_server "$bindir/initdb" -D "$cluster/data" -U parleybird --auth=trust --no-sync -E UTF8 --locale=C.UTF-8 >"$cluster/initdb.log"
  # A port nobody listens on; should another take it first, the next candidate.
  for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    if as_server "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 start \
        -o "-p $port -k $cluster $settings" >/dev/null; then
      echo "postgresql://parleybird@127.0.0.1:$port/postgres" > "$state/url"
      echo "PostgreSQL on 127.0.0.1:$port ($cluster)"
      exit 0
    fi
  done
  cat "$cluster/server.log" >&2
  exit 1
  ;;
stop)
  [[ -f "$state/cluster" ]] || exit 0
  cluster=$(cat "$state/cluster")
  as_server "$bindir/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null || true
  rm -rf "$cluster" "$state/url" "$state/cluster"
  ;;
*)
  echo "usage: postgres.sh start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
