#!/usr/bin/env bash
# Starts parleybird from a build tree: the local drafting service first (when it is built
# and nothing answers on its port yet, data in the per-user data folder), then the app.
# The service is stopped when the app exits, but not while an app that it started in its
# own place (the relaunch after an update) still runs. Arguments go to the app.
#   PB_BUILD_DIR   build tree (default: build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PB_BUILD_DIR:-$root/build}
app="$build/native/shell/parleybird"
service="$build/service/parleybird-service"
health=http://127.0.0.1:8787/health

if [ ! -x "$app" ]; then
  echo "run: $app is not built; \`make run\` builds it first" >&2
  exit 1
fi

service_pid=""
# The app holds a shared lock on this file; the instance a relaunch starts inherits the
# descriptor (through the waiting shell), so the lock is free only once the last of them
# has ended.
app_lock=$(mktemp "${TMPDIR:-/tmp}/parleybird-run.XXXXXX")
stop_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -f "$app_lock"
}
trap stop_service EXIT

if [ ! -x "$service" ]; then
  echo "run: no local drafting service built ($service); the app starts without it" >&2
elif curl -fs --max-time 1 "$health" >/dev/null 2>&1; then
  echo "run: a drafting service already answers on 127.0.0.1:8787; using it" >&2
else
  # The service's operator password, made once at random and readable by this user only: a
  # chatter signs in with it on the advanced screen ("password (legacy)") to set the
  # drafting model. Kept beside the service's data in the default data folder.
  operator_password=${XDG_DATA_HOME:-$HOME/.local/share}/parleybird-service/operator-password
  if [ ! -s "$operator_password" ]; then
    (umask 077 && mkdir -p "$(dirname "$operator_password")" &&
      head -c 18 /dev/urandom | base64 >"$operator_password")
  fi
  "$service" --password-file "$operator_password" &
  service_pid=$!
  for _ in $(seq 100); do
    curl -fs --max-time 1 "$health" >/dev/null 2>&1 && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "run: the drafting service ended during start-up (see its messages above)" >&2
      service_pid=""
      exit 1
    fi
    sleep 0.1
  done
fi

# Chromium refuses its sandbox to root; `make run` on a fresh machine often runs as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# The global shortcut needs X11: on a Wayland desktop use XWayland unless told otherwise.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi

status=0
flock --shared "$app_lock" "$app" "$@" || status=$?
flock --exclusive "$app_lock" true
exit "$status"
