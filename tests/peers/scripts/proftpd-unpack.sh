#!/usr/bin/env bash
# Unpacks proftpd (Debian's proftpd-core and proftpd-mod-crypto, for mod_tls)
# once per machine under the test peers' state folder, for the FTP resume
# tests. Not installed: proftpd-core conflicts with vsftpd (both provide
# ftp-server). Its shared libraries come from scripts/packages.txt. Run as
# root by scripts/install-deps.sh; does nothing when already unpacked.
#   state folder: $VARNEX_PEER_STATE (default /var/lib/varnex-test-peers)
set -euo pipefail
state="${VARNEX_PEER_STATE:-/var/lib/varnex-test-peers}"
root="$state/proftpd"
install -d -m 0700 "$state"
exec 9>"$state/.proftpd.lock"
flock 9
[ -x "$root/usr/sbin/proftpd" ] && [ -f "$root/usr/lib/proftpd/mod_tls.so" ] && exit 0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 0755 "$tmp"  # apt's download user writes here
(cd "$tmp" && apt-get download proftpd-core proftpd-mod-crypto >/dev/null)
rm -rf "$root.new"
for deb in "$tmp"/*.deb; do dpkg-deb -x "$deb" "$root.new"; done
rm -rf "$root"
mv "$root.new" "$root"
echo "proftpd unpacked into $root"
