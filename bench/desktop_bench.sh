#!/usr/bin/env bash
# Runs one benchmark script that drives the real app (bench/NAME.mjs) on the private
# desktop the end-to-end tests use (Xvfb, D-Bus, the local service), e.g.
#   bash bench/desktop_bench.sh paste_bench
# Needs a build: PB_BUILD_DIR (default build/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
script="$root/bench/${1:?usage: desktop_bench.sh NAME (a bench/NAME.mjs)}.mjs"
[ -f "$script" ] || { echo "desktop bench: no $script" >&2; exit 1; }
exec bash "$root/tests/e2e/run.sh" --exec node "$script"
