#!/usr/bin/env bash
# Benchmarks of the browser's listing path (FileOperationsService with the
# real engine, then the rows model and the search filter the list view shows)
# against OpenSSH's sftp listing the same folder. Run as root (starts its own
# sshd, and for the delayed link two network namespaces).
#   bench/run-browser-bench.sh [BUILD_DIR]
# Environment: BIG (100000 entries), SMALL (1000 entries at RTT_MS), RTT_MS
#   (50; 0 skips the delayed link), RUNS (3, median), SCROLL_S (5 s of
#   scrolling BIG rows in the browser's list view against a bare list view,
#   on a virtual display; 0 skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${VARNEX_BUILD_DIR:-$root/build}}
driver="$build/bin/browser_bench"
scroller="$build/bin/browser_scroll_bench"
big=${BIG:-100000}
small=${SMALL:-1000}
rtt=${RTT_MS:-50}
runs=${RUNS:-3}
scroll=${SCROLL_S:-5}
if [ ! -x "$driver" ] || [ ! -x "$scroller" ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DVARNEX_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target browser_bench browser_scroll_bench
fi

peers="$root/tests/peers/scripts"
eval "$(bash "$peers/peer-account.sh" | grep -E '^(user|home|state)=')"
RELAYCORE_BENCH_PASSWORD=$(cat "$state/password")
export RELAYCORE_BENCH_PASSWORD SSHPASS="$RELAYCORE_BENCH_PASSWORD"

work=$(mktemp -d /tmp/browser-bench.XXXXXX)
remote="$home/browser-bench-$$"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  ip netns del vxbrowse-client 2>/dev/null || true
  ip netns del vxbrowse-server 2>/dev/null || true
  rm -rf "$work" "$remote"
}
trap cleanup EXIT
. "$root/bench/common.sh"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# A folder of N empty files with varied names, owned by the test login.
make_folder() { # DIR N
  install -d -o "$user" -g "$user" "$1"
  (cd "$1" && seq -f "report-%06g.txt" 1 "$2" | xargs touch)
  chown -R "$user:$user" "$1"
}

# One comparison: the app's listing path against `sftp` running `ls -1`.
compare() { # LABEL NETNS-PREFIX ADDRESS PORT FP DIR QUERY
  local label=$1 ns=$2 addr=$3 port=$4 fp=$5 dir=$6 query=$7 out
  : > "$work/f"; : > "$work/l"; : > "$work/s"; : > "$work/m"; : > "$work/o"
  for _ in $(seq "$runs"); do
    out=$(RELAYCORE_BENCH_TRUST="ssh:$fp" $ns "$driver" sftp "$addr" "$port" "$user" "$dir" "$query")
    echo "$out" | field first_s >> "$work/f"
    echo "$out" | field list_s >> "$work/l"
    echo "$out" | field search_s >> "$work/s"
    echo "$out" | field peak_rss_kib >> "$work/m"
    entries=$(echo "$out" | field entries)
    t0=$(now)
    echo "ls -1 $dir" | $ns sshpass -e sftp -q -o BatchMode=no -o StrictHostKeyChecking=no \
      -o UserKnownHostsFile=/dev/null -o PubkeyAuthentication=no -P "$port" -b - "$user@$addr" > "$work/sftp.out"
    t1=$(now); echo "$t1 - $t0" | bc >> "$work/o"
  done
  local f l s m o
  f=$(median < "$work/f"); l=$(median < "$work/l"); s=$(median < "$work/s"); o=$(median < "$work/o")
  m=$(sort -g "$work/m" | tail -1)
  printf '%-30s first rows %6.3f s  listed %6.2f s  searched %6.2f s  (%s entries)  peak RSS %.1f MiB\n' \
    "$label" "$f" "$l" "$s" "$entries" "$(echo "$m / 1024" | bc -l)"
  printf '%-30s sftp ls -1 (connect + list) %6.2f s   ratio sftp / app listing %s\n' "" "$o" "$(ratio "$o" "$l")"
}

sshdir="$work/sshd"; sshport=$(freeport)
start_sshd "" 127.0.0.1 "$sshport" "$sshdir"
fp=$(ssh-keygen -lf "$sshdir/ssh_host_ed25519_key.pub" | awk '{print $2}')

echo "== a folder of $big entries on loopback ($runs runs, median; goals: first rows <= 1 s, searched <= 3 s, < 200 MiB)"
make_folder "$remote/big" "$big"
compare "$big entries, loopback" "" 127.0.0.1 "$sshport" "$fp" "$remote/big" "report-0999"

if [ "$rtt" != 0 ]; then
  echo "== a folder of $small entries at ${rtt} ms round-trip time (namespaces + user-space delay)"
  ip netns add vxbrowse-client
  ip netns add vxbrowse-server
  python3 "$root/bench/delayforwarder.py" vxb-c vxb-s "$rtt" > "$work/fwd.out" &
  pids+=($!)
  for _ in $(seq 100); do grep -q ready "$work/fwd.out" 2>/dev/null && break; sleep 0.05; done
  ip link set vxb-c netns vxbrowse-client
  ip link set vxb-s netns vxbrowse-server
  ip -n vxbrowse-client addr add 10.202.0.1/24 dev vxb-c
  ip -n vxbrowse-server addr add 10.202.0.2/24 dev vxb-s
  for ns in client:vxb-c server:vxb-s; do
    n=vxbrowse-${ns%%:*}; d=${ns##*:}
    ip -n "$n" link set "$d" mtu 65000 txqueuelen 10000 up
    ip -n "$n" link set lo up
  done
  sshdir2="$work/sshd-ns"
  start_sshd "ip netns exec vxbrowse-server" 10.202.0.2 2222 "$sshdir2"
  fp2=$(ssh-keygen -lf "$sshdir2/ssh_host_ed25519_key.pub" | awk '{print $2}')
  make_folder "$remote/small" "$small"
  compare "$small entries, ${rtt} ms RTT" "ip netns exec vxbrowse-client" 10.202.0.2 2222 "$fp2" "$remote/small" "report-0009"
  echo "   (a listing of $small entries takes about $((small / 100 + 1)) read-directory rounds of ${rtt} ms at OpenSSH's 100 entries per answer; no per-entry requests)"
fi

if [ "$scroll" != 0 ]; then
  echo "== scrolling $big rows at 6000 px/s for $scroll s (Xvfb, xcb; late = intervals over 16.7 ms, a missed 60 Hz refresh)"
  for mode in vx plain; do
    out=$(QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$scroller" "$mode" "$big" "$scroll" 6000)
    echo "$out" > "$work/scroll-$mode"
    label=$([ "$mode" = vx ] && echo "browser list view" || echo "bare ListView (peer)")
    printf '%-30s %s\n' "$label" "$out"
  done
  printf '%-30s p99 frame interval ratio browser / bare: %s\n' "" \
    "$(ratio "$(field p99_ms < "$work/scroll-vx")" "$(field p99_ms < "$work/scroll-plain")")"
fi
