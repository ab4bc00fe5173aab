#!/usr/bin/env bash
# Installs what parleybird needs to build, run and test on Debian 12. Safe to run again:
# it only asks apt for packages that are missing, and npm only when the lock changed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-tools-dev qtkeychain-qt6-dev
  libqt6webenginecore6-bin
  libsodium-dev libarchive-dev libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libx11-dev
  # tests only: a private desktop, and xclip for the stand-in Infloww's own copy and paste
  xvfb xauth xdotool xclip x11-utils trayer dbus dbus-x11 gnome-keyring libsecret-tools minisign chromium
  curl sqlite3 postgresql
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Node.js may come from elsewhere than Debian (a newer npm); only add Debian's when absent.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
