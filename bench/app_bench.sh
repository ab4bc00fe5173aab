#!/usr/bin/env bash
# Prints the desktop app's figures (start-up, idle memory, hotkey latency) measured on
# the same private desktop the end-to-end tests use. Needs a build (default: build/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ ! -x "${PB_BUILD_DIR:-$root/build}/native/shell/pb_bare_webview" ]; then
  echo "app bench: pb_bare_webview is not built (make native)" >&2
  exit 1
fi
exec bash "$root/tests/e2e/run.sh" --exec node "$root/bench/app_bench.mjs"
