#!/usr/bin/env bash
# Creates (once per machine) the test account the real-peer tests log in as,
# its password, its key pairs and authorized_keys. Safe to run concurrently:
# everything happens under one lock. Must run as root. Prints nothing secret.
#   state folder: $VARNEX_PEER_STATE (default /var/lib/varnex-test-peers)
#   user and login shell: $VARNEX_PEER_USER, $VARNEX_PEER_SHELL (default /bin/bash)
set -euo pipefail
state="${VARNEX_PEER_STATE:-/var/lib/varnex-test-peers}"
user="${VARNEX_PEER_USER:-varnextest}"
shell="${VARNEX_PEER_SHELL:-/bin/bash}"
install -d -m 0700 "$state" "$state/keys"
exec 9>"$state/.lock"
flock 9

if ! id "$user" >/dev/null 2>&1; then
  useradd -m -d "/home/$user" -s "$shell" "$user"
elif [ "$(getent passwd "$user" | cut -d: -f7)" != "$shell" ]; then
  usermod -s "$shell" "$user"
fi
home=$(getent passwd "$user" | cut -d: -f6)
install -d -m 0755 -o "$user" -g "$user" "$home"
chmod go-w "$home"

umask 077
[ -s "$state/password" ] || openssl rand -hex 16 > "$state/password"
[ -s "$state/passphrase" ] || openssl rand -hex 12 > "$state/passphrase"
# Same value every time, so concurrent runs never disagree.
printf '%s:%s\n' "$user" "$(cat "$state/password")" | chpasswd
passphrase=$(cat "$state/passphrase")

key() { # name type bits format passphrase-or-empty
  local f="$state/keys/$1"
  [ -s "$f" ] && return 0
  local args=(-q -t "$2" -C "varnex-test-$1" -f "$f.tmp")
  [ -n "$3" ] && args+=(-b "$3")
  [ "$4" = pem ] && args+=(-m PEM)
  rm -f "$f.tmp" "$f.tmp.pub"
  ssh-keygen "${args[@]}" -N "$5"
  mv "$f.tmp.pub" "$f.pub"
  mv "$f.tmp" "$f"
}
key ed25519 ed25519 "" openssh ""
key ed25519_passphrase ed25519 "" openssh "$passphrase"
key ecdsa ecdsa 256 openssh ""
key ecdsa_pem_passphrase ecdsa 256 pem "$passphrase"
key rsa rsa 3072 openssh ""
key rsa_passphrase rsa 3072 openssh "$passphrase"
key rsa_pem rsa 3072 pem ""
key rsa_pem_passphrase rsa 3072 pem "$passphrase"
# Never authorized: for "key refused" tests.
key stranger ed25519 "" openssh ""

install -d -m 0700 -o "$user" -g "$user" "$home/.ssh"
tmp=$(mktemp "$home/.ssh/authorized_keys.XXXXXX")
for pub in "$state"/keys/*.pub; do
  case "$pub" in *stranger.pub) continue ;; esac
  cat "$pub" >> "$tmp"
done
chown "$user:$user" "$tmp"
chmod 0600 "$tmp"
mv "$tmp" "$home/.ssh/authorized_keys"

# sshd's privilege separation folder (the package does not create it here).
install -d -m 0755 /run/sshd
echo "user=$user"
echo "home=$home"
echo "state=$state"
