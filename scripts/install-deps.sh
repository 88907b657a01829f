#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not present yet.
# One apt-get update, then one apt-get install; nothing happens when all are there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(sed -e 's/#.*//' "$here/packages.txt" | tr -s ' \t' '\n' | sed '/^$/d')
# proftpd for the FTP resume tests: unpacked, not installed (it conflicts
# with vsftpd); needs its libraries from the list first.
unpack_proftpd() {
  if [ "$(id -u)" -eq 0 ]; then bash "$here/../tests/peers/scripts/proftpd-unpack.sh"; fi
}
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  unpack_proftpd
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root (or install them with sudo apt-get install -y ...)." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing ${#missing[@]} packages: ${missing[*]}"
apt-get update -qq
# policy-rc.d keeps package scripts from starting sshd/vsftpd as system services.
policy=/usr/sbin/policy-rc.d
restore_policy=0
if [ ! -e "$policy" ]; then printf '#!/bin/sh\nexit 101\n' > "$policy"; chmod +x "$policy"; restore_policy=1; fi
apt-get install -y -qq --no-install-recommends "${missing[@]}"
[ "$restore_policy" = 1 ] && rm -f "$policy"
unpack_proftpd
exit 0
