#!/usr/bin/env bash
# Makes the .deb with cpack, installs it into this machine with apt (dependencies from
# Debian), checks the installed app and service, and removes the package again.
#   deb_install_test.sh BUILD_DIR
# Exit 77 (skipped) unless run as root with apt, or when parleybird is already installed
# (that installation is not ours to replace).
set -euo pipefail
build=$1
skip() { echo "skipped: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v cpack >/dev/null || skip "no apt-get or cpack"
# One run at a time on a shared machine: another run's removal must not meet this one.
exec 8>/tmp/pb-deb-install-test.lock
flock 8
if dpkg-query -W -f='${Status}' parleybird 2>/dev/null | grep -q 'installed'; then
  skip "a parleybird package is already installed"
fi
for file in /usr/bin/parleybird /usr/bin/parleybird-service; do
  [ ! -e "$file" ] || skip "$file exists outside any package"
done

scratch=$(mktemp -d)
service_pid=""
cleanup() {
  [ -z "$service_pid" ] || { kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true; }
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 parleybird >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$scratch"/parleybird_*.deb)
echo "package: $(basename "$deb")"
dpkg-deb --field "$deb" Depends

# apt waits for a lock held by another apt run instead of failing.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb"

for file in /usr/bin/parleybird /usr/bin/parleybird-service /usr/lib/systemd/user/parleybird-service.service \
            /usr/share/applications/ai.parleybird.app.desktop /usr/share/icons/hicolor/128x128/apps/parleybird.png; do
  [ -e "$file" ] || { echo "missing after install: $file"; exit 1; }
done
# Checked as a system unit: a user manager may not run here, and the unit's contents are
# the same either way.
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify /usr/lib/systemd/user/parleybird-service.service
fi

version=$(timeout 10 /usr/bin/parleybird --version | head -c 200)
expected="parleybird $(dpkg-deb --field "$deb" Version)"
[ "$version" = "$expected" ] || { echo "--version said '$version', expected '$expected'"; exit 1; }

# The installed service on a port of its own choosing (8787 may be in use here); it names
# the port in its first line.
/usr/bin/parleybird-service --listen 127.0.0.1:0 --data "$scratch/data" 2>"$scratch/service.log" &
service_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$scratch/service.log")
  [ -n "$port" ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$scratch/service.log"; echo "the installed service ended at start-up"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the installed service did not start listening"; exit 1; }
curl -fs --max-time 5 "http://127.0.0.1:$port/health" >"$scratch/health"
echo "health: $(cat "$scratch/health")"
echo "installed, started and answered"
