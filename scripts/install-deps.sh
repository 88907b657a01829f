#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not present yet.
# One apt-get update, then one apt-get install; nothing happens when all are there.
# Run by a normal user, it asks sudo for the installation alone.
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
  # A desktop user: only the installation runs as root; building and running
  # stay with the user (and the data in the user's folders).
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Missing packages: ${missing[*]}"
  echo "Installing them with sudo (you may be asked for your password)."
  exec sudo -- "$here/install-deps.sh"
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
