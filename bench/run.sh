#!/usr/bin/env bash
# Runs the benchmark programs of an existing build (default: build/, as `make native`
# leaves it; BUILD_DIR=... for another). Builds nothing itself.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"

# One line per benchmark program, path relative to the build folder.
benchmarks=(
  bench/pb_core_bench
  service/service_bench
)

# Each benchmark with a goal appends its verdict to this file (see bench/goals.mjs); the
# table of them closes the run.
goals_file=$(mktemp "${TMPDIR:-/tmp}/pb-bench-goals.XXXXXX")
export PB_BENCH_GOALS="$goals_file"
goal_count=6

# The service benchmark also measures PostgreSQL, on a server of its own (durable
# settings), stopped when this script ends.
postgres_state="$build_dir/bench/postgres"
trap 'bash service/tests/postgres.sh stop "$postgres_state"; rm -f "$goals_file"' EXIT
if bash service/tests/postgres.sh start "$postgres_state" durable; then
  export PB_BENCH_POSTGRES_URL="$(cat "$postgres_state/url")"
else
  echo "no PostgreSQL server: the service benchmark measures SQLite only" >&2
fi

status=0
for benchmark in "${benchmarks[@]}"; do
  program="$build_dir/$benchmark"
  echo "== $benchmark"
  if [[ -x "$program" ]]; then
    "$program" || status=1
  else
    echo "not built: $program (run 'make native' first)" >&2
    status=1
  fi
done
# Scripts that drive the real app (under the e2e harness's private desktop).
echo "== bench/app_bench.sh"
PB_BUILD_DIR="$build_dir" bash bench/app_bench.sh || status=1
for name in panel_bench paste_bench; do
  echo "== bench/$name.mjs"
  PB_BUILD_DIR="$build_dir" bash bench/desktop_bench.sh "$name" || status=1
done

echo "== goals, this run"
awk -F '\t' -v expected="$goal_count" '
  { printf "%-50s %-8s goal %-30s %s\n", $1, $4, $3, $2; if ($4 == "met") met++ }
  END {
    if (NR < expected) printf "(%d of the %d figures were not measured: see the errors above)\n", expected - NR, expected
    printf "%d of %d goals met\n", met, expected
  }' "$goals_file"
exit "$status"
