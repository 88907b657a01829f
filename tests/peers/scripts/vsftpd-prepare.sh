#!/usr/bin/env bash
# Writes a vsftpd configuration into DIR for a foreground server on
# 127.0.0.1:PORT with passive ports PASV_MIN..PASV_MAX; "tls" adds explicit
# FTPS with a self-signed certificate for 127.0.0.1 (created once per DIR);
# MAX_PER_IP limits the sessions at once from one address (default 200).
#   vsftpd-prepare.sh DIR PORT PASV_MIN PASV_MAX plain|tls [MAX_PER_IP]
set -euo pipefail
dir=$1 port=$2 pmin=$3 pmax=$4 mode=$5 perip=${6:-200}
install -d -m 0700 "$dir"
install -d -m 0755 -o root -g root "$dir/empty"
conf="$dir/vsftpd.conf"
cat > "$conf" <<CONF
listen=YES
listen_ipv6=NO
background=NO
listen_address=127.0.0.1
listen_port=$port
local_enable=YES
write_enable=YES
local_umask=022
anonymous_enable=NO
pam_service_name=vsftpd
chroot_local_user=NO
secure_chroot_dir=$dir/empty
pasv_enable=YES
pasv_address=127.0.0.1
pasv_min_port=$pmin
pasv_max_port=$pmax
force_dot_files=YES
xferlog_enable=YES
log_ftp_protocol=YES
vsftpd_log_file=$dir/vsftpd.log
dual_log_enable=NO
seccomp_sandbox=NO
max_clients=200
max_per_ip=$perip
CONF
if [ "$mode" = tls ]; then
  if [ ! -s "$dir/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout "$dir/key.pem" -out "$dir/cert.pem" \
      -subj "/CN=127.0.0.1/O=Varnex Test" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
  fi
  cat >> "$conf" <<CONF
ssl_enable=YES
rsa_cert_file=$dir/cert.pem
rsa_private_key_file=$dir/key.pem
force_local_logins_ssl=YES
force_local_data_ssl=YES
require_ssl_reuse=NO
ssl_tlsv1=YES
ssl_sslv2=NO
ssl_sslv3=NO
ssl_ciphers=HIGH
CONF
fi
chown root:root "$conf"
chmod 0600 "$conf"
