#!/usr/bin/env bash
# Benchmarks of the transfer queue (TransferQueueService with the real engine)
# on one machine, against the peer tool and against the engine alone. Run as
# root (starts its own sshd and vsftpd on loopback).
#   bench/run-queue-bench.sh [BUILD_DIR]
# Environment: SMALL_FILES (1000; 0 skips them), RUNS (3, alternating, median), SIZE_MB
#   (1024: the one large file), POLL_COUNT (10; 0 skips it), POLL_SIZE_MB (256),
#   TMPFS (0; 1 puts both sides' files in memory, so that the disk's write-back
#   of one run cannot slow the next: the 1 GiB case then measures the queue,
#   not the disk).
# Prints ratios (> 1: the queue is faster; for the overhead, queue time over
# engine time) and the queue driver's peak memory and UI-thread CPU.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${VARNEX_BUILD_DIR:-$root/build}}
queue="$build/bin/transferqueue_bench"
engine="$build/bin/relaycore_bench"
small=${SMALL_FILES:-1000}
runs=${RUNS:-3}
size=${SIZE_MB:-1024}
pollcount=${POLL_COUNT:-10}
pollsize=${POLL_SIZE_MB:-256}
if [ ! -x "$queue" ] || [ ! -x "$engine" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DVARNEX_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target transferqueue_bench relaycore_bench
fi

peers="$root/tests/peers/scripts"
eval "$(bash "$peers/peer-account.sh" | grep -E '^(user|home|state)=')"
RELAYCORE_BENCH_PASSWORD=$(cat "$state/password")
export RELAYCORE_BENCH_PASSWORD

work=$(mktemp -d /tmp/queue-bench.XXXXXX)
remote="$home/queue-bench-$$"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  if [ "${TMPFS:-0}" = 1 ]; then umount "$remote" 2>/dev/null || true; umount "$work/files" 2>/dev/null || true; fi
  rm -rf "$work" "$remote"
}
trap cleanup EXIT
install -d -o "$user" -g "$user" "$remote"
if [ "${TMPFS:-0}" = 1 ]; then
  mount -t tmpfs -o size=6g,uid="$(id -u "$user")",gid="$(id -g "$user")",mode=0755 tmpfs "$remote"
  mkdir -p "$work/files" && mount -t tmpfs -o size=6g tmpfs "$work/files"
fi
files=$work
[ "${TMPFS:-0}" = 1 ] && files=$work/files
. "$root/bench/common.sh"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }

sshdir="$work/sshd"; sshport=$(freeport)
bash "$peers/sshd-prepare.sh" "$sshdir" "$sshport" "$user"
/usr/sbin/sshd -D -e -f "$sshdir/sshd_config" 2>"$sshdir/log" &
pids+=($!)
ftpdir="$work/vsftpd"; ftpport=$(freeport)
bash "$peers/vsftpd-prepare.sh" "$ftpdir" "$ftpport" 41200 41239 plain
/usr/sbin/vsftpd "$ftpdir/vsftpd.conf" 0<>"$ftpdir/err" &
pids+=($!)
for _ in $(seq 100); do bash -c "echo > /dev/tcp/127.0.0.1/$sshport" 2>/dev/null && break; sleep 0.05; done
sleep 0.3
fp=$(ssh-keygen -lf "$sshdir/ssh_host_ed25519_key.pub" | awk '{print $2}')
export RELAYCORE_BENCH_TRUST="ssh:$fp"
portof() { if [ "$1" = ftp ]; then echo "$ftpport"; else echo "$sshport"; fi; }

if [ "$small" = 0 ]; then
  echo "== SMALL_FILES=0: the small-file comparison is skipped"
elif command -v lftp >/dev/null; then
  echo "== $small files of 4 KiB up through the queue (3 at a time) against lftp mirror -R -P 3 ($runs runs, median)"
  mkdir -p "$work/many"
  for i in $(seq "$small"); do head -c 4096 /dev/urandom > "$work/many/f$i"; done
  for proto in sftp ftp; do
    : > "$work/q"; : > "$work/o"
    for r in $(seq "$runs"); do
      d=$proto$r
      install -d -o "$user" -g "$user" "$remote/m-q$d" "$remote/m-o$d"
      "$queue" many "$proto" 127.0.0.1 "$(portof $proto)" "$user" "$work/many" "$remote/m-q$d" 3 | field seconds >> "$work/q"
      t0=$(now)
      LFTP_PASSWORD="$RELAYCORE_BENCH_PASSWORD" lftp --env-password -u "$user" \
        -e "set sftp:connect-program 'ssh -a -x -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o PubkeyAuthentication=no'; set net:max-retries 1; mirror -R -P 3 $work/many $remote/m-o$d; quit" \
        "$proto://127.0.0.1:$(portof $proto)" >/dev/null 2>&1
      t1=$(now); echo "$t1 - $t0" | bc >> "$work/o"
      [ "$(ls "$remote/m-q$d" | wc -l)" = "$small" ] || echo "queue ($proto) copied $(ls "$remote/m-q$d" | wc -l) files" >&2
      [ "$(ls "$remote/m-o$d" | wc -l)" = "$small" ] || echo "lftp ($proto) copied $(ls "$remote/m-o$d" | wc -l) files" >&2
    done
    q=$(median < "$work/q"); o=$(median < "$work/o")
    printf '%-24s queue %7.2f s   lftp mirror -R -P 3 %7.2f s   ratio %s (goal >= 1.0)\n' \
      "$small x 4 KiB $proto" "$q" "$o" "$(ratio "$o" "$q")"
  done
else
  echo "== lftp is not installed: the small-file comparison is skipped"
fi

echo "== one ${size} MiB file through the queue against the engine alone ($runs runs, median)"
head -c "${size}M" /dev/urandom > "$files/big.bin"
sync
for proto in sftp ftp; do
  for dir in up down; do
    : > "$work/q"; : > "$work/e"; : > "$work/m"
    [ $dir = down ] && { cp "$files/big.bin" "$remote/src.bin"; chown "$user:$user" "$remote/src.bin"; }
    for r in $(seq "$runs"); do
      # Alternating who goes first, and each side starts with nothing left
      # to write back, so neither meets the other's (or the test file's)
      # dirty pages being flushed.
      engine_run() {
        if [ $dir = up ]; then
          "$engine" upload-tracked "$proto" 127.0.0.1 "$(portof $proto)" "$user" "$files/big.bin" "$remote/e.bin" | field seconds >> "$work/e"
        else
          "$engine" download-tracked "$proto" 127.0.0.1 "$(portof $proto)" "$user" "$files/e.bin" "$remote/src.bin" | field seconds >> "$work/e"
        fi
      }
      sync
      [ $((r % 2)) = 0 ] && { engine_run; sync; }
      if [ $dir = up ]; then
        out=$("$queue" one up "$proto" 127.0.0.1 "$(portof $proto)" "$user" "$files/big.bin" "$remote/q.bin")
      else
        out=$("$queue" one down "$proto" 127.0.0.1 "$(portof $proto)" "$user" "$files/q.bin" "$remote/src.bin")
      fi
      [ $((r % 2)) = 1 ] && { sync; engine_run; }
      echo "$out" | field seconds >> "$work/q"
      echo "$out" | field peak_rss_kib >> "$work/m"
      rm -f "$remote/q.bin" "$remote/e.bin" "$files/q.bin" "$files/e.bin"
    done
    q=$(median < "$work/q"); e=$(median < "$work/e"); m=$(sort -g "$work/m" | tail -1)
    printf '%-24s queue %7.2f s   engine alone %7.2f s   time ratio %s (goal <= 1.02; the engine makes the same tracked call)   queue peak RSS %.1f MiB\n' \
      "$proto $dir ${size} MiB" "$q" "$e" "$(ratio "$q" "$e")" "$(echo "$m / 1024" | bc -l)"
  done
done

[ "$pollcount" = 0 ] && exit 0
echo "== $pollcount uploads of ${pollsize} MiB at once: the queue's UI thread"
head -c "${pollsize}M" /dev/urandom > "$work/poll.bin"
for proto in sftp ftp; do
  install -d -o "$user" -g "$user" "$remote/poll-$proto"
  out=$("$queue" poll "$proto" 127.0.0.1 "$(portof $proto)" "$user" "$work/poll.bin" "$remote/poll-$proto" "$pollcount")
  printf '%-24s %s s, UI thread %s %% of a core (goal < 5)\n' "$proto" "$(echo "$out" | field seconds)" \
    "$(echo "$out" | field ui_thread_cpu_percent)"
done
