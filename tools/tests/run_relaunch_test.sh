#!/usr/bin/env bash
# tools/run.sh keeps the drafting service for the app that a relaunch starts in the old
# one's place, and stops it once that one has ended too.
#   run_relaunch_test.sh RELAUNCH_HELPER SERVICE
# The stand-in app is the relaunch helper: it relaunches the given command through the
# app's own relaunch and exits. It holds the e2e lock, since the service takes port 8787.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
helper=$1 service=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/build/native/shell" "$scratch/build/service"
ln -s "$helper" "$scratch/build/native/shell/parleybird"
ln -s "$service" "$scratch/build/service/parleybird-service"
health=http://127.0.0.1:8787/health

exec 9>/tmp/pb-e2e.lock
flock 9
if curl -fs --max-time 1 "$health" >/dev/null 2>&1; then
  echo "skipped: a drafting service already answers on 127.0.0.1:8787"
  exit 77
fi

# The relaunched instance starts once the first one has ended and asks the service for its
# health a second later: long after a run.sh that stopped the service with the first app
# would have done so.
XDG_DATA_HOME=$scratch/data PB_BUILD_DIR=$scratch/build bash "$root/tools/run.sh" \
  "$scratch/too-early" /bin/sh -c 'sleep 1; curl -fs --max-time 5 "$1" > "$0"' "$scratch/health" "$health" 9>&-

grep -q '"ok":true' "$scratch/health" || { echo "the relaunched app found no service"; exit 1; }
if curl -fs --max-time 1 "$health" >/dev/null 2>&1; then
  echo "the service still runs after the relaunched app ended"
  exit 1
fi
echo "the service served the relaunched app and stopped after it"
