#!/usr/bin/env bash
# Signs an update archive with minisign and writes the manifest the updater reads.
#   make_update.sh ARCHIVE PLATFORM VERSION OUT_DIR
# Environment:
#   PB_MINISIGN_KEY       the minisign secret key file (required)
#   PB_MINISIGN_PASSWORD  its password, when it has one
#   PB_UPDATE_BASE_URL    where ARCHIVE will be served from (required), e.g. https://updates.example/packages
#   PB_RELEASE_NOTES      one line shown as the release's notes (optional)
# Writes OUT_DIR/ARCHIVE_NAME.minisig and OUT_DIR/latest.json; publish latest.json as
# /updates/latest.json on the update server once the archive is in place.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 ARCHIVE PLATFORM VERSION OUT_DIR" >&2; exit 2; }
archive=$1 platform=$2 version=$3 out=$4
: "${PB_MINISIGN_KEY:?the minisign secret key file}" "${PB_UPDATE_BASE_URL:?the URL the archive is served from}"
[ -f "$archive" ] || { echo "make_update: no archive at $archive" >&2; exit 1; }
command -v minisign >/dev/null || { echo "make_update: minisign is not installed" >&2; exit 1; }

name=$(basename "$archive")
mkdir -p "$out"
signature="$out/$name.minisig"
# The app accepts only prehashed signatures, minisign's default since 0.10.
sign=(minisign -S -s "$PB_MINISIGN_KEY" -m "$archive" -x "$signature" -t "parleybird $version $platform")
if [ -n "${PB_MINISIGN_PASSWORD:-}" ]; then
  printf '%s\n' "$PB_MINISIGN_PASSWORD" | "${sign[@]}" >/dev/null
else
  "${sign[@]}" </dev/null >/dev/null
fi

json_text() { printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e 's/"/\\"/g'; }
size=$(wc -c <"$archive" | tr -d ' ')
cat >"$out/latest.json" <<JSON
{
  "version": "$(json_text "$version")",
  "notes": "$(json_text "${PB_RELEASE_NOTES:-}")",
  "pub_date": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
  "platforms": {
    "$(json_text "$platform")": {
      "url": "$(json_text "${PB_UPDATE_BASE_URL%/}/$name")",
      "signature": "$(base64 <"$signature" | tr -d '\n')",
      "size": $size
    }
  }
}
JSON
echo "make_update: $out/latest.json offers $name ($size bytes) for $platform"
