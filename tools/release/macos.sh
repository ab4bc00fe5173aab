#!/usr/bin/env bash
# The macOS release: a notarised parleybird.app (Qt deployed into it, signed with one
# stable Developer ID so the Accessibility grant survives updates, hardened runtime with
# the Apple-events entitlement), the zip users download, and the signed update archive
# with its manifest. Needs a Mac with Xcode's command-line tools and Homebrew's qt; run
# elsewhere, it does the steps it can and stops with the first one that needs them.
#
# Environment (all required):
#   PB_SIGN_IDENTITY        codesign identity, "Developer ID Application: NAME (TEAMID)"
#   PB_TEAM_ID              the Apple developer team id
#   PB_NOTARY_PROFILE       a notarytool keychain profile (xcrun notarytool store-credentials)
#   PB_SERVICE_ORIGIN       the hosted drafting service, https://…; updates come from its host
#   PB_MINISIGN_KEY         minisign secret key for update archives (PB_MINISIGN_PASSWORD if it has one)
#   PB_MINISIGN_PUBLIC_KEY  the matching .pub file, built into the app
#   PB_UPDATE_BASE_URL      where the update archive will be served from
# Output in $PB_RELEASE_DIR (default build/release-macos/out).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here=$root/tools/release
build=$root/build/release-macos
out=${PB_RELEASE_DIR:-$build/out}
remaining=("build the app bundle" "deploy Qt (macdeployqt)" "codesign with the hardened runtime"
           "notarise (notarytool) and staple" "update archive, minisign signature and manifest")

step() { echo "== release: $*"; }
# Stops before the first step that needs Apple's tools, naming it and what is left.
stop_here() {
  echo "release: stopped before \"${remaining[0]}\": $1." >&2
  echo "release: left to do on a Mac (Xcode command-line tools, Homebrew qt):" >&2
  printf 'release:   - %s\n' "${remaining[@]}" >&2
  echo "release: run tools/release/macos.sh there, or the workflow .github/workflows/macos-release.yml." >&2
  exit 3
}
done_step() { remaining=("${remaining[@]:1}"); }

step "checking the release settings"
missing=()
for var in PB_SIGN_IDENTITY PB_TEAM_ID PB_NOTARY_PROFILE PB_SERVICE_ORIGIN PB_MINISIGN_KEY PB_MINISIGN_PUBLIC_KEY PB_UPDATE_BASE_URL; do
  [ -n "${!var:-}" ] || missing+=("$var")
done
[ ${#missing[@]} -eq 0 ] || { echo "release: set ${missing[*]} (described at the top of $0)" >&2; exit 2; }
[[ $PB_SERVICE_ORIGIN == https://* ]] || { echo "release: PB_SERVICE_ORIGIN must be an https:// origin" >&2; exit 2; }
for file in "$PB_MINISIGN_KEY" "$PB_MINISIGN_PUBLIC_KEY"; do
  [ -f "$file" ] || { echo "release: no file at $file" >&2; exit 2; }
done
version=$(sed -n 's/^project(parleybird VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

step "building the front-end"
(cd "$root/ui" && npm ci --no-audit --no-fund && npm run build)

[ "$(uname -s)" = Darwin ] || stop_here "this is $(uname -s), not macOS"
for tool in xcrun codesign ditto macdeployqt; do
  command -v "$tool" >/dev/null || stop_here "$tool is not installed"
done

step "building parleybird.app $version"
qt_prefix=$(brew --prefix qt 2>/dev/null || true)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${qt_prefix:+-DCMAKE_PREFIX_PATH="$qt_prefix"} \
  -DPARLEYBIRD_BUILD_TESTS=OFF -DPARLEYBIRD_BUILD_BENCH=OFF -DPARLEYBIRD_BUILD_SERVICE=OFF \
  -DPARLEYBIRD_SERVICE_ORIGIN="$PB_SERVICE_ORIGIN" \
  -DPARLEYBIRD_UPDATE_PUBKEY="$(base64 <"$PB_MINISIGN_PUBLIC_KEY" | tr -d '\n')"
cmake --build "$build" --target parleybird
rm -rf "$out" && mkdir -p "$out"
app=$out/parleybird.app
ditto "$build/native/shell/parleybird.app" "$app"
done_step

step "deploying Qt into the bundle"
macdeployqt "$app" -always-overwrite
done_step

step "signing with $PB_SIGN_IDENTITY"
# Inside out, since signing a bundle seals what is inside it: every library and program
# first, then the web engine's helper with its own entitlements, then the frameworks that
# hold it, then the app with its Apple-events entitlement.
sign() { codesign --force --timestamp --options runtime --sign "$PB_SIGN_IDENTITY" "$@"; }
find "$app/Contents/Frameworks" "$app/Contents/PlugIns" -type f \( -name '*.dylib' -o -perm -u+x \) -print0 |
  while IFS= read -r -d '' file; do
    if file -b "$file" | grep -q Mach-O; then sign "$file"; fi
  done
helper=$(find "$app/Contents/Frameworks" -type d -name QtWebEngineProcess.app | head -n 1)
[ -n "$helper" ] || { echo "release: QtWebEngineProcess.app is missing from the bundle" >&2; exit 1; }
sign --entitlements "$here/macos/webengine-process.entitlements" "$helper"
find "$app/Contents/Frameworks" -maxdepth 1 -type d -name '*.framework' -print0 |
  while IFS= read -r -d '' framework; do sign "$framework"; done
sign --entitlements "$here/macos/parleybird.entitlements" "$app"
codesign --verify --deep --strict --verbose=2 "$app"
done_step

step "notarising"
ditto -c -k --keepParent "$app" "$out/notarise.zip"
xcrun notarytool submit "$out/notarise.zip" --keychain-profile "$PB_NOTARY_PROFILE" --team-id "$PB_TEAM_ID" --wait
xcrun stapler staple "$app"
spctl --assess --type execute --verbose=2 "$app"
rm "$out/notarise.zip"
ditto -c -k --keepParent "$app" "$out/parleybird-$version-macos.zip"
done_step

step "update archive and manifest"
case "$(uname -m)" in arm64) cpu=aarch64 ;; *) cpu=$(uname -m) ;; esac
archive=$out/parleybird-$version-darwin-$cpu.tar.gz
# No AppleDouble files or extended attributes: unpacked, they would break the seal.
COPYFILE_DISABLE=1 tar --no-mac-metadata -czf "$archive" -C "$out" parleybird.app
"$here/make_update.sh" "$archive" "darwin-$cpu" "$version" "$out"
done_step

step "done: $out"
