#!/usr/bin/env bash
# Writes an sshd configuration and (unless present, or with --new-host-keys)
# its own host keys into DIR, for a server on 127.0.0.1:PORT.
#   sshd-prepare.sh DIR PORT USER [--no-password] [--no-kbdint] [--new-host-keys]
set -euo pipefail
dir=$1 port=$2 user=$3
shift 3
password=yes kbdint=yes newkeys=0
for a in "$@"; do
  case "$a" in
    --no-password) password=no ;;
    --no-kbdint) kbdint=no ;;
    --new-host-keys) newkeys=1 ;;
  esac
done
install -d -m 0700 "$dir"
for t in ed25519 ecdsa; do
  f="$dir/ssh_host_${t}_key"
  if [ "$newkeys" = 1 ]; then rm -f "$f" "$f.pub"; fi
  [ -s "$f" ] || ssh-keygen -q -t "$t" -N '' -f "$f"
done
cat > "$dir/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $dir/ssh_host_ed25519_key
HostKey $dir/ssh_host_ecdsa_key
PidFile $dir/sshd.pid
AllowUsers $user
PermitRootLogin no
PubkeyAuthentication yes
PasswordAuthentication $password
KbdInteractiveAuthentication $kbdint
UsePAM yes
AuthorizedKeysFile .ssh/authorized_keys
StrictModes yes
Subsystem sftp internal-sftp
LogLevel VERBOSE
MaxStartups 100:30:200
MaxSessions 50
MaxAuthTries 10
CONF
install -d -m 0755 /run/sshd
