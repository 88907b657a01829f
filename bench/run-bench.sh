#!/usr/bin/env bash
# Benchmarks of the transfer engine against peer tools, on one machine, with
# the same files. Run as root (starts sshd/vsftpd, creates network namespaces).
#   bench/run-bench.sh [BUILD_DIR]
# Environment: SIZE_MB (default 1024), RUNS (default 3), SMALL_FILES (1000),
#   RTT_MS (default 50; 0 skips the delayed-link part), RTT_SIZE_MB (default 256),
#   FTPS_SMALL_FILES (300); ONLY=ftps-small runs just the FTPS-against-FTP case,
#   ONLY=many-call just the many-files-in-one-call case (SMALL_FILES files;
#   the 50 ms part also moves them over SFTP against lftp mirror).
# Prints ratios (engine / peer tool; > 1 means the engine is faster).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${VARNEX_BUILD_DIR:-$root/build}}
driver="$build/bin/relaycore_bench"
size=${SIZE_MB:-1024}
runs=${RUNS:-3}
small=${SMALL_FILES:-1000}
rtt=${RTT_MS:-50}
cipher=aes128-gcm@openssh.com
if [ ! -x "$driver" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DVARNEX_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target relaycore_bench
fi

peers="$root/tests/peers/scripts"
eval "$(bash "$peers/peer-account.sh" | grep -E '^(user|home|state)=')"
RELAYCORE_BENCH_PASSWORD=$(cat "$state/password")
export RELAYCORE_BENCH_PASSWORD SSHPASS="$RELAYCORE_BENCH_PASSWORD"

work=$(mktemp -d /tmp/relaycore-bench.XXXXXX)
remote="$home/bench-$$"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  ip netns del rcbench-client 2>/dev/null || true
  ip netns del rcbench-server 2>/dev/null || true
  rm -rf "$work" "$remote"
}
trap cleanup EXIT
install -d -o "$user" -g "$user" "$remote"
. "$root/bench/common.sh"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# The engine over FTPS against itself over plain FTP, two vsftpd set up alike:
# many 4 KiB files up, then down, 3 calls at a time. The ratio is what TLS
# costs per file (handshakes, and any wait on a timer).
ftps_small() {
  local n=${FTPS_SMALL_FILES:-300} mode d p r proto port trust rdir fp t
  echo "== $n files of 4 KiB over FTPS and plain FTP, 3 at a time (engine both; $runs runs, median)"
  rm -rf "$work/fs" "$work/fs.down"; mkdir -p "$work/fs" "$work/fs.down"
  for i in $(seq "$n"); do head -c 4096 /dev/urandom > "$work/fs/f$i"; done
  for mode in plain tls; do
    d="$work/vsftpd-$mode"; p=$(freeport)
    if [ $mode = plain ]; then r=41040; else r=41080; fi
    bash "$peers/vsftpd-prepare.sh" "$d" "$p" "$r" $((r + 39)) "$mode"
    /usr/sbin/vsftpd "$d/vsftpd.conf" 0<>"$d/err" &
    pids+=($!)
    echo "$p" > "$d/port"
  done
  sleep 0.3
  fp=$(openssl x509 -in "$work/vsftpd-tls/cert.pem" -noout -fingerprint -sha256 | cut -d= -f2)
  for dir in up down; do
    : > "$work/t-ftp"; : > "$work/t-ftps"
    for r in $(seq "$runs"); do
      for proto in ftp ftps; do
        if [ $proto = ftp ]; then port=$(cat "$work/vsftpd-plain/port"); trust=; else port=$(cat "$work/vsftpd-tls/port"); trust="tls:$fp"; fi
        rdir="$remote/fs-$proto$r"
        install -d -o "$user" -g "$user" "$rdir"
        if [ $dir = up ]; then
          t=$(RELAYCORE_BENCH_TRUST="$trust" "$driver" many "$proto" 127.0.0.1 "$port" "$user" "$work/fs" "$rdir" 3)
          [ "$(ls "$rdir" | wc -l)" = "$n" ] || echo "engine ($proto) uploaded $(ls "$rdir" | wc -l) files" >&2
        else
          t=$(RELAYCORE_BENCH_TRUST="$trust" "$driver" many-down "$proto" 127.0.0.1 "$port" "$user" "$work/fs" "$rdir" 3)
          [ "$(ls "$work/fs.down" | wc -l)" = "$n" ] || echo "engine ($proto) downloaded $(ls "$work/fs.down" | wc -l) files" >&2
          rm -f "$work/fs.down"/*
        fi
        echo "$t" | sed 's/.*seconds=\([0-9.]*\).*/\1/' >> "$work/t-$proto"
      done
    done
    e=$(median < "$work/t-ftps"); o=$(median < "$work/t-ftp")
    printf '%-28s %-5s FTPS %6.2f s   FTP %6.2f s   FTPS/FTP %s\n' "$n x 4 KiB" "$dir" "$e" "$o" "$(ratio "$e" "$o")"
  done
}
lftp_run() { # URL COMMAND: one lftp command, the password from the environment
  LFTP_PASSWORD="$RELAYCORE_BENCH_PASSWORD" lftp --env-password -u "$user" \
    -e "set sftp:connect-program 'ssh -a -x -c $cipher -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o PubkeyAuthentication=no'; set net:max-retries 1; $2; quit" \
    "$1" >/dev/null 2>&1
}

# SMALL_FILES files of 4 KiB up and down on loopback, SFTP and FTP: one
# rc_upload_files / rc_download_files call against the threaded single-file
# calls (3 at a time) and lftp mirror (-P 3), each into fresh folders.
many_call() {
  local n=$small proto port url d e t o dir lftpcmd mode k r
  echo "== $n files of 4 KiB in one engine call ($runs runs, median, seconds including log-in)"
  rm -rf "$work/mc" "$work/mc.down"; mkdir -p "$work/mc" "$work/mc.down"
  for i in $(seq "$n"); do head -c 4096 /dev/urandom > "$work/mc/f$i"; done
  local sshdir="$work/sshd-mc" sshport ftpdir="$work/vsftpd-mc" ftpport fp
  sshport=$(freeport); start_sshd "" 127.0.0.1 "$sshport" "$sshdir"
  fp=$(ssh-keygen -lf "$sshdir/ssh_host_ed25519_key.pub" | awk '{print $2}')
  ftpport=$(freeport)
  # A wide passive range: 1000 downloads in a row leave their ports in TIME_WAIT.
  bash "$peers/vsftpd-prepare.sh" "$ftpdir" "$ftpport" 42000 43999 plain
  /usr/sbin/vsftpd "$ftpdir/vsftpd.conf" 0<>"$ftpdir/err" &
  pids+=($!)
  sleep 0.3
  for proto in sftp ftp; do
    port=$sshport; [ $proto = ftp ] && port=$ftpport
    if [ $proto = ftp ]; then url="ftp://127.0.0.1:$ftpport"; else url="sftp://127.0.0.1:$sshport"; fi
    for dir in up down; do
      : > "$work/mc-call"; : > "$work/mc-threads"; : > "$work/mc-lftp"
      for r in $(seq "$runs"); do
        d="$remote/mc-$proto-$dir$r"
        for k in call threads lftp; do install -d -o "$user" -g "$user" "$d-$k"; done
        if [ $dir = down ]; then
          for k in call threads lftp; do cp "$work/mc"/* "$d-$k/"; chown -R "$user:$user" "$d-$k"; done
        fi
        if [ $dir = up ]; then mode=many-call; else mode=many-call-down; fi
        rm -f "$work/mc.down"/*
        t=$(RELAYCORE_BENCH_TRUST="ssh:$fp" "$driver" $mode "$proto" 127.0.0.1 "$port" "$user" "$work/mc" "$d-call" | field seconds)
        echo "$t" >> "$work/mc-call"
        [ $dir = up ] && [ "$(ls "$d-call" | wc -l)" != "$n" ] && echo "engine call ($proto) uploaded $(ls "$d-call" | wc -l) files" >&2
        [ $dir = down ] && [ "$(ls "$work/mc.down" | wc -l)" != "$n" ] && echo "engine call ($proto) downloaded $(ls "$work/mc.down" | wc -l) files" >&2
        if [ $dir = up ]; then mode=many; else mode=many-down; fi
        rm -f "$work/mc.down"/*
        t=$(RELAYCORE_BENCH_TRUST="ssh:$fp" "$driver" $mode "$proto" 127.0.0.1 "$port" "$user" "$work/mc" "$d-threads" 3 | field seconds)
        echo "$t" >> "$work/mc-threads"
        rm -rf "$work/mc-lftp-down"; mkdir -p "$work/mc-lftp-down"
        if [ $dir = up ]; then lftpcmd="mirror -R -P 3 $work/mc $d-lftp"; else lftpcmd="mirror -P 3 $d-lftp $work/mc-lftp-down"; fi
        t0=$(now)
        lftp_run "$url" "$lftpcmd"
        t1=$(now); echo "$t1 - $t0" | bc >> "$work/mc-lftp"
        if [ $dir = up ]; then o=$(ls "$d-lftp" | wc -l); else o=$(ls "$work/mc-lftp-down" | wc -l); fi
        [ "$o" = "$n" ] || echo "lftp ($proto $dir) copied $o files" >&2
      done
      e=$(median < "$work/mc-call"); t=$(median < "$work/mc-threads"); o=$(median < "$work/mc-lftp")
      printf '%-22s %-5s one call %6.2f s   3 threads %6.2f s   lftp mirror -P 3 %6.2f s   lftp/call %s\n' \
        "$n x 4 KiB $proto" "$dir" "$e" "$t" "$o" "$(ratio "$o" "$e")"
    done
  done
}
if [ "${ONLY:-}" = many-call ]; then
  many_call
  exit 0
fi
if [ "${ONLY:-}" = ftps-small ]; then
  ftps_small
  exit 0
fi

echo "== preparing ${size} MiB test file"
head -c "${size}M" /dev/urandom > "$work/src.bin"
bytes=$(stat -c %s "$work/src.bin")

# engine_sftp NETNS-PREFIX ADDRESS PORT FP up|down -> MiB/s
engine_sftp() {
  local out
  if [ "$5" = up ]; then
    out=$(RELAYCORE_BENCH_TRUST="ssh:$4" $1 "$driver" upload sftp "$2" "$3" "$user" "$work/src.bin" "$remote/e.bin")
  else
    out=$(RELAYCORE_BENCH_TRUST="ssh:$4" $1 "$driver" download sftp "$2" "$3" "$user" "$work/e.bin" "$remote/src.bin")
  fi
  echo "$out" >> "$work/engine.log"
  echo "$out" | sed 's/.*mib_per_s=\([0-9.]*\).*/\1/'
}
openssh_sftp() {
  local cmd t0 t1
  if [ "$4" = up ]; then cmd="put $work/src.bin $remote/o.bin"; else cmd="get $remote/src.bin $work/o.bin"; fi
  t0=$(now)
  echo "$cmd" | $1 sshpass -e sftp -q -o BatchMode=no -c "$cipher" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
    -o PubkeyAuthentication=no -P "$3" -b - "$user@$2" >/dev/null
  t1=$(now)
  awk -v b="$bytes" -v s="$(echo "$t1 - $t0" | bc)" 'BEGIN {printf "%.1f\n", b / 1048576 / s}'
}

sftp_round() { # LABEL NETNS-PREFIX ADDRESS PORT FP
  cp "$work/src.bin" "$remote/src.bin"; chown "$user:$user" "$remote/src.bin"
  for dir in up down; do
    : > "$work/e"; : > "$work/o"
    for _ in $(seq "$runs"); do
      engine_sftp "$2" "$3" "$4" "$5" "$dir" >> "$work/e"
      openssh_sftp "$2" "$3" "$4" "$dir" >> "$work/o"
      rm -f "$remote/e.bin" "$remote/o.bin" "$work/e.bin" "$work/o.bin"
    done
    e=$(median < "$work/e"); o=$(median < "$work/o")
    printf '%-28s %-5s engine %8s MiB/s   OpenSSH sftp %8s MiB/s   ratio %s\n' "$1" "$dir" "$e" "$o" "$(ratio "$e" "$o")"
  done
}

echo "== SFTP on loopback ($runs alternating runs, median, cipher $cipher)"
sshdir="$work/sshd"; sshport=$(freeport)
start_sshd "" 127.0.0.1 "$sshport" "$sshdir"
fp=$(ssh-keygen -lf "$sshdir/ssh_host_ed25519_key.pub" | awk '{print $2}')
sftp_round "SFTP loopback" "" 127.0.0.1 "$sshport" "$fp"
grep -o 'peak_rss_kib=[0-9]*' "$work/engine.log" | sort -t= -k2 -n | tail -1 | \
  awk -F= -v s="$size" '{printf "engine peak memory during %s MiB transfers: %.1f MiB RSS\n", s, $2 / 1024}'

echo "== FTP on loopback"
ftpdir="$work/vsftpd"; ftpport=$(freeport)
bash "$peers/vsftpd-prepare.sh" "$ftpdir" "$ftpport" 41000 41039 plain
/usr/sbin/vsftpd "$ftpdir/vsftpd.conf" 0<>"$ftpdir/err" &
pids+=($!)
sleep 0.3
printf 'machine 127.0.0.1 login %s password %s\n' "$user" "$RELAYCORE_BENCH_PASSWORD" > "$work/netrc"
chmod 600 "$work/netrc"
cp "$work/src.bin" "$remote/src.bin"; chown "$user:$user" "$remote/src.bin"
for dir in up down; do
  : > "$work/e"; : > "$work/o"
  for _ in $(seq "$runs"); do
    if [ $dir = up ]; then
      "$driver" upload ftp 127.0.0.1 "$ftpport" "$user" "$work/src.bin" "$remote/e.bin" | sed 's/.*mib_per_s=\([0-9.]*\).*/\1/' >> "$work/e"
      t0=$(now); curl -s --netrc-file "$work/netrc" -T "$work/src.bin" "ftp://127.0.0.1:$ftpport/%2F${remote#/}/o.bin"; t1=$(now)
    else
      "$driver" download ftp 127.0.0.1 "$ftpport" "$user" "$work/e.bin" "$remote/src.bin" | sed 's/.*mib_per_s=\([0-9.]*\).*/\1/' >> "$work/e"
      t0=$(now); curl -s --netrc-file "$work/netrc" -o "$work/o.bin" "ftp://127.0.0.1:$ftpport/%2F${remote#/}/src.bin"; t1=$(now)
    fi
    awk -v b="$bytes" -v s="$(echo "$t1 - $t0" | bc)" 'BEGIN {printf "%.1f\n", b / 1048576 / s}' >> "$work/o"
    rm -f "$remote/e.bin" "$remote/o.bin" "$work/e.bin" "$work/o.bin"
  done
  e=$(median < "$work/e"); o=$(median < "$work/o")
  printf '%-28s %-5s engine %8s MiB/s   curl CLI     %8s MiB/s   ratio %s\n' "FTP loopback" "$dir" "$e" "$o" "$(ratio "$e" "$o")"
done

echo "== $small files of 4 KiB, 3 at a time"
mkdir -p "$work/many"
for i in $(seq "$small"); do head -c 4096 /dev/urandom > "$work/many/f$i"; done
for proto in sftp ftp; do
  : > "$work/e"; : > "$work/o"
  for r in $(seq "$runs"); do
    # Fresh folders per protocol and run: into a folder the other protocol's
    # run filled, lftp mirror skips every file and copies nothing.
    d=$proto$r
    install -d -o "$user" -g "$user" "$remote/m-e$d" "$remote/m-o$d"
    port=$sshport; [ $proto = ftp ] && port=$ftpport
    t0=$(now)
    RELAYCORE_BENCH_TRUST="ssh:$fp" "$driver" many "$proto" 127.0.0.1 "$port" "$user" "$work/many" "$remote/m-e$d" 3 >/dev/null
    t1=$(now); echo "$t1 - $t0" | bc >> "$work/e"
    if [ $proto = ftp ]; then url="ftp://127.0.0.1:$ftpport"; else url="sftp://127.0.0.1:$sshport"; fi
    t0=$(now)
    lftp_run "$url" "mirror -R -P 3 $work/many $remote/m-o$d"
    t1=$(now); echo "$t1 - $t0" | bc >> "$work/o"
    [ "$(ls "$remote/m-o$d" | wc -l)" = "$small" ] || echo "lftp ($proto) copied $(ls "$remote/m-o$d" | wc -l) files" >&2
    [ "$(ls "$remote/m-e$d" | wc -l)" = "$small" ] || echo "engine ($proto) copied $(ls "$remote/m-e$d" | wc -l) files" >&2
  done
  e=$(median < "$work/e"); o=$(median < "$work/o")
  printf '%-28s engine %6.2f s   lftp mirror -R -P 3 %6.2f s   ratio %s\n' "$small x 4 KiB $proto" "$e" "$o" "$(ratio "$o" "$e")"
done

if [ "$rtt" != 0 ]; then
  echo "== SFTP at ${rtt} ms round-trip time (namespaces + user-space delay)"
  ip netns add rcbench-client
  ip netns add rcbench-server
  python3 "$root/bench/delayforwarder.py" rcb-c rcb-s "$rtt" > "$work/fwd.out" &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$work/fwd.out" 2>/dev/null && break; sleep 0.05; done
  ip link set rcb-c netns rcbench-client
  ip link set rcb-s netns rcbench-server
  ip -n rcbench-client addr add 10.201.0.1/24 dev rcb-c
  ip -n rcbench-server addr add 10.201.0.2/24 dev rcb-s
  for ns in client:rcb-c server:rcb-s; do
    n=rcbench-${ns%%:*}; d=${ns##*:}
    ip -n "$n" link set "$d" mtu 65000 txqueuelen 10000 up
    ip -n "$n" link set lo up
  done
  sshdir2="$work/sshd-ns"
  start_sshd "ip netns exec rcbench-server" 10.201.0.2 2222 "$sshdir2"
  ip netns exec rcbench-client python3 -c '
import socket, time
t = time.monotonic(); s = socket.create_connection(("10.201.0.2", 2222)); s.recv(64)
print("measured TCP connect + banner: %.1f ms (about two round trips)" % ((time.monotonic() - t) * 1000))'
  fp2=$(ssh-keygen -lf "$sshdir2/ssh_host_ed25519_key.pub" | awk '{print $2}')
  head -c "${RTT_SIZE_MB:-256}M" "$work/src.bin" > "$work/rtt.bin" && mv "$work/rtt.bin" "$work/src.bin"
  bytes=$(stat -c %s "$work/src.bin")
  sftp_round "SFTP ${rtt} ms RTT, $((bytes >> 20)) MiB" "ip netns exec rcbench-client" 10.201.0.2 2222 "$fp2"

  # Many small files at this round trip: one engine call against lftp mirror -P 3.
  echo "== $small files of 4 KiB over SFTP at ${rtt} ms: one engine call against lftp mirror -P 3 ($runs runs, median)"
  rm -rf "$work/mr" "$work/mr.down"; mkdir -p "$work/mr" "$work/mr.down"
  for i in $(seq "$small"); do head -c 4096 /dev/urandom > "$work/mr/f$i"; done
  for dir in up down; do
    : > "$work/mr-call"; : > "$work/mr-lftp"
    for r in $(seq "$runs"); do
      d="$remote/mr-$dir$r"
      install -d -o "$user" -g "$user" "$d-call" "$d-lftp"
      if [ $dir = down ]; then
        for k in call lftp; do cp "$work/mr"/* "$d-$k/"; chown -R "$user:$user" "$d-$k"; done
      fi
      if [ $dir = up ]; then mode=many-call; else mode=many-call-down; fi
      rm -f "$work/mr.down"/*
      RELAYCORE_BENCH_TRUST="ssh:$fp2" ip netns exec rcbench-client "$driver" $mode sftp 10.201.0.2 2222 "$user" "$work/mr" "$d-call" \
        | field seconds >> "$work/mr-call"
      rm -rf "$work/mr-lftp-down"; mkdir -p "$work/mr-lftp-down"
      if [ $dir = up ]; then lftpcmd="mirror -R -P 3 $work/mr $d-lftp"; else lftpcmd="mirror -P 3 $d-lftp $work/mr-lftp-down"; fi
      t0=$(now)
      LFTP_PASSWORD="$RELAYCORE_BENCH_PASSWORD" ip netns exec rcbench-client lftp --env-password -u "$user" \
        -e "set sftp:connect-program 'ssh -a -x -c $cipher -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o PubkeyAuthentication=no'; set net:max-retries 1; $lftpcmd; quit" \
        "sftp://10.201.0.2:2222" >/dev/null 2>&1
      t1=$(now); echo "$t1 - $t0" | bc >> "$work/mr-lftp"
      if [ $dir = up ]; then o=$(ls "$d-lftp" | wc -l); else o=$(ls "$work/mr-lftp-down" | wc -l); fi
      [ "$o" = "$small" ] || echo "lftp ($dir) copied $o files" >&2
    done
    e=$(median < "$work/mr-call"); o=$(median < "$work/mr-lftp")
    printf '%-28s %-5s one call %6.2f s   lftp mirror -P 3 %6.2f s   ratio %s (goal >= 2)\n' \
      "$small x 4 KiB SFTP ${rtt} ms" "$dir" "$e" "$o" "$(ratio "$o" "$e")"
  done
fi

ftps_small
many_call
