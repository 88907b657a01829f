#!/usr/bin/env bash
# Writes a proftpd configuration into DIR for a foreground server on
# 127.0.0.1:PORT with passive ports PASV_MIN..PASV_MAX; "tls" adds explicit
# FTPS (required) with a self-signed certificate for 127.0.0.1; "restart"
# adds AllowStoreRestart on (default: APPE and REST+STOR are refused).
#   proftpd-prepare.sh DIR PORT PASV_MIN PASV_MAX plain|tls restart|norestart
# proftpd itself is unpacked by proftpd-unpack.sh (scripts/install-deps.sh
# runs it). Prints the server binary's path.
set -euo pipefail
dir=$1 port=$2 pmin=$3 pmax=$4 mode=$5 restart=$6
state="${VARNEX_PEER_STATE:-/var/lib/varnex-test-peers}"
root="$state/proftpd"
if [ ! -x "$root/usr/sbin/proftpd" ] || [ ! -f "$root/usr/lib/proftpd/mod_tls.so" ]; then
  echo "proftpd is not unpacked under $root: run scripts/install-deps.sh as root" >&2
  exit 1
fi

install -d -m 0700 "$dir"
conf="$dir/proftpd.conf"
cat > "$conf" <<CONF
ServerType standalone
ServerName "Varnex test"
DefaultServer on
SocketBindTight on
DefaultAddress 127.0.0.1
Port $port
UseIPv6 off
User nobody
Group nogroup
PidFile $dir/proftpd.pid
ScoreboardFile $dir/proftpd.scoreboard
DelayTable none
WtmpLog off
UseReverseDNS off
AuthPAM off
RequireValidShell off
PassivePorts $pmin $pmax
MaxInstances 100
SystemLog $dir/system.log
TransferLog $dir/xfer.log
ExtendedLog $dir/commands.log ALL
ModulePath $root/usr/lib/proftpd
<Directory />
  AllowOverwrite on
</Directory>
CONF
if [ "$restart" = restart ]; then
  echo "AllowStoreRestart on" >> "$conf"
fi
if [ "$mode" = tls ]; then
  if [ ! -s "$dir/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout "$dir/key.pem" -out "$dir/cert.pem" \
      -subj "/CN=127.0.0.1/O=Varnex Test" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
  fi
  cat >> "$conf" <<CONF
LoadModule mod_tls.c
<IfModule mod_tls.c>
  TLSEngine on
  TLSRequired on
  TLSRSACertificateFile $dir/cert.pem
  TLSRSACertificateKeyFile $dir/key.pem
  TLSLog $dir/tls.log
</IfModule>
CONF
fi
chown root:root "$conf"
chmod 0600 "$conf"
echo "$root/usr/sbin/proftpd"
