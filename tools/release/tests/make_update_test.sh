#!/usr/bin/env bash
# The update manifest made by make_update.sh: its signature verifies with minisign against
# the archive, and it names the archive's URL and exact size for the platform.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

minisign -G -W -p "$scratch/key.pub" -s "$scratch/key.sec" >/dev/null
mkdir -p "$scratch/pkg/parleybird.app/Contents"
echo 'app' >"$scratch/pkg/parleybird.app/Contents/Info.plist"
tar -czf "$scratch/parleybird-1.2.3-darwin-aarch64.tar.gz" -C "$scratch/pkg" parleybird.app

PB_MINISIGN_KEY=$scratch/key.sec PB_UPDATE_BASE_URL=https://updates.example/packages/ PB_RELEASE_NOTES='faster "drafts"' \
  "$here/make_update.sh" "$scratch/parleybird-1.2.3-darwin-aarch64.tar.gz" darwin-aarch64 1.2.3 "$scratch/out"

manifest=$scratch/out/latest.json
expect() { grep -qF -- "$1" "$manifest" || { echo "latest.json lacks $1:"; cat "$manifest"; exit 1; }; }
expect '"version": "1.2.3"'
expect '"notes": "faster \"drafts\""'
expect '"darwin-aarch64": {'
expect '"url": "https://updates.example/packages/parleybird-1.2.3-darwin-aarch64.tar.gz"'
expect "\"size\": $(wc -c <"$scratch/parleybird-1.2.3-darwin-aarch64.tar.gz" | tr -d ' ')"
sed -n 's/.*"signature": "\(.*\)".*/\1/p' "$manifest" | base64 -d >"$scratch/from-manifest.minisig"
minisign -V -p "$scratch/key.pub" -m "$scratch/parleybird-1.2.3-darwin-aarch64.tar.gz" -x "$scratch/from-manifest.minisig"
# Prehashed ("ED"), the only kind the app accepts.
[ "$(sed -n 2p "$scratch/from-manifest.minisig" | base64 -d | head -c 2)" = ED ] || { echo "not a prehashed signature"; exit 1; }
