#!/usr/bin/env bash
# End-to-end tests of the real parleybird binary: a private X server (Xvfb) with a tray
# host, a D-Bus session with an unlocked gnome-keyring, the stand-in osascript on PATH,
# the local drafting service when it is built, and the pages driven over the DevTools
# protocol by puppeteer-core under `node --test`. Every run gets its own HOME and XDG
# folders. Arguments, if any, are test files (default: every *.test.mjs here), or
# `--exec COMMAND...` to run another program on the same desktop (the app benchmark).
#   PB_BUILD_DIR   build tree to test (default: build/)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
export PB_BUILD_DIR=${PB_BUILD_DIR:-$root/build}
[ -d "$PB_BUILD_DIR" ] || { echo "e2e: no build tree at $PB_BUILD_DIR; build first (make native)" >&2; exit 1; }
PB_BUILD_DIR=$(cd "$PB_BUILD_DIR" && pwd)

if [ -z "${PB_E2E_RUN_DIR:-}" ]; then
  for needed in native/shell/parleybird tools/fake-infloww/osascript; do
    if [ ! -x "$PB_BUILD_DIR/$needed" ]; then
      echo "e2e: $PB_BUILD_DIR/$needed is missing; build first (make native)" >&2
      exit 1
    fi
  done
  for tool in Xvfb xdotool xclip dbus-run-session gnome-keyring-daemon node; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed (make setup)" >&2; exit 1; }
  done
  if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund)
  fi

  run_dir=$(mktemp -d "${TMPDIR:-/tmp}/parleybird-e2e.XXXXXX")
  mkdir -p "$run_dir"/{home,config,data,cache,runtime}
  chmod 700 "$run_dir/runtime"
  export PB_E2E_RUN_DIR=$run_dir HOME=$run_dir/home XDG_CONFIG_HOME=$run_dir/config \
         XDG_DATA_HOME=$run_dir/data XDG_CACHE_HOME=$run_dir/cache XDG_RUNTIME_DIR=$run_dir/runtime
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  status=0
  dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@" || status=$?
  if [ "$status" -eq 0 ]; then rm -rf "$run_dir"; else echo "e2e: logs kept in $run_dir" >&2; fi
  exit "$status"
fi

# From here on: inside the private D-Bus session.
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

# A throwaway password unlocks (and creates) the login keyring for the secrets component:
# with an empty one gnome-keyring would ask through a prompt window instead.
# The daemon leaves with the session bus.
eval "$(printf throwaway | gnome-keyring-daemon --unlock --components=secrets | sed 's/^/export /')"

exec 3>"$PB_E2E_RUN_DIR/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$PB_E2E_RUN_DIR/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$PB_E2E_RUN_DIR/display" ] && break; sleep 0.05; done
[ -s "$PB_E2E_RUN_DIR/display" ] || { echo "e2e: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$PB_E2E_RUN_DIR/display")"
unset XAUTHORITY

if command -v trayer >/dev/null; then
  trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 32 \
         --SetDockType true --transparent false >"$PB_E2E_RUN_DIR/trayer.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do xdotool search --name '^panel$' >/dev/null 2>&1 && break; sleep 0.05; done
fi

service="$PB_BUILD_DIR/service/parleybird-service"
if [ -x "$service" ]; then
  # A throwaway operator password, so a test can sign in as the operator (/config).
  PB_E2E_OPERATOR_PASSWORD=$(head -c 18 /dev/urandom | base64)
  export PB_E2E_OPERATOR_PASSWORD
  PARLEYBIRD_SERVICE_PASSWORD=$PB_E2E_OPERATOR_PASSWORD \
    "$service" --listen 127.0.0.1:8787 --data "$PB_E2E_RUN_DIR/service" >"$PB_E2E_RUN_DIR/service.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -fs http://127.0.0.1:8787/health >/dev/null 2>&1 && break; sleep 0.05; done
  export PB_E2E_SERVICE_URL=http://127.0.0.1:8787
fi

if [ "${1:-}" = "--exec" ]; then
  shift
  "$@"
  exit
fi
cd "$here"
if [ $# -eq 0 ]; then set -- ./*.test.mjs; fi
# One app at a time: they would fight over the one global shortcut and the X clipboard.
node --test --test-concurrency=1 "$@"
