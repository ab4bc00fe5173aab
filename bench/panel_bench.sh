#!/usr/bin/env bash
# Prints the panel's figures (bench/panel_bench.mjs) from the real app under the end-to-end
# desktop (Xvfb, D-Bus, the local service). Needs a build: PB_BUILD_DIR (default build/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec bash "$root/tests/e2e/run.sh" --exec node "$root/bench/panel_bench.mjs"
