#!/bin/sh
# check-packaging.sh DESKTOP_FILE METAINFO_FILE BUILD_DIR
# Validates the desktop entry and the AppStream metadata, then installs the
# application's package contents into a temporary root and checks its layout.
set -eu
desktop=$1
metainfo=$2
build=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate missing (desktop-file-utils)"
command -v appstreamcli >/dev/null || fail "appstreamcli missing (appstream)"

echo "desktop-file-validate $desktop"
desktop-file-validate "$desktop"
echo "appstreamcli validate --no-net $metainfo"
appstreamcli validate --no-net "$metainfo"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --component app --prefix /usr >/dev/null

for f in usr/lib/varnex/varnex usr/lib/varnex/data/libapp.so usr/lib/varnex/librelaycore.so \
         usr/share/applications/io.varnex.Varnex.desktop \
         usr/share/icons/hicolor/scalable/apps/io.varnex.Varnex.svg \
         usr/share/metainfo/io.varnex.Varnex.metainfo.xml; do
    [ -e "$root/$f" ] || fail "not installed: /$f"
done
[ -L "$root/usr/bin/varnex" ] || fail "/usr/bin/varnex is not a link"
[ "$(readlink "$root/usr/bin/varnex")" = "../lib/varnex/varnex" ] || fail "/usr/bin/varnex points elsewhere"
[ -x "$root/usr/lib/varnex/varnex" ] || fail "the host is not executable"
# The installed copies validate too (the metadata names the entry and icon it ships).
desktop-file-validate "$root/usr/share/applications/io.varnex.Varnex.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.varnex.Varnex.metainfo.xml" >/dev/null
grep -q '^Icon=io.varnex.Varnex$' "$root/usr/share/applications/io.varnex.Varnex.desktop" || fail "icon name"
grep -q '<launchable type="desktop-id">io.varnex.Varnex.desktop</launchable>' \
    "$root/usr/share/metainfo/io.varnex.Varnex.metainfo.xml" || fail "launchable"
# No build-tree paths leak into what is installed.
if grep -q "$build" "$root/usr/share/metainfo/io.varnex.Varnex.metainfo.xml"; then fail "build path in metadata"; fi
echo "packaging layout ok"
