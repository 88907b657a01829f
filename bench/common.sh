# Helpers the benchmark scripts share (sourced). start_sshd uses the
# caller's $peers, $user and pids array.
freeport() { python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])'; }
now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# The value of KEY=... in a driver's output line.
field() { sed "s/.*$1=\([0-9.]*\).*/\1/"; }

start_sshd() { # NETNS-PREFIX ADDRESS PORT DIR
  bash "$peers/sshd-prepare.sh" "$4" "$3" "$user"
  sed -i "s/^ListenAddress .*/ListenAddress $2/" "$4/sshd_config"
  $1 /usr/sbin/sshd -D -e -f "$4/sshd_config" 2>"$4/log" &
  pids+=($!)
  for _ in $(seq 100); do $1 bash -c "echo > /dev/tcp/$2/$3" 2>/dev/null && break; sleep 0.05; done
}
