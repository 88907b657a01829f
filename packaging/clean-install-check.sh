#!/usr/bin/env bash
# Installs the built packages on a clean, minimal Debian 12 made for the
# purpose (debootstrap, in a folder) and checks that they work there:
#   packaging/clean-install-check.sh [BUILD_DIR] [TREE]
# BUILD_DIR holds varnex_*.deb and varnex-accountd_*.deb (cpack -G DEB);
# TREE (default /var/tmp/varnex-clean-bookworm) is made when missing and
# can be reused; a fresh tree is a fresh machine. Run as root; needs
# debootstrap, Xvfb and ImageMagick's import on this machine and Debian's
# mirror. Prints apt's output, the installed packages, missing libraries
# (none expected), starts the account service and the program in the tree
# on a virtual display, and saves a screenshot of its first screen as
# TREE.png.
set -euo pipefail
build=${1:-build-release}
tree=${2:-/var/tmp/varnex-clean-bookworm}
app_deb=$(ls "$build"/varnex_*.deb)
service_deb=$(ls "$build"/varnex-accountd_*.deb)

if [ ! -x "$tree/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$tree" http://deb.debian.org/debian
  cat > "$tree/etc/apt/sources.list" <<'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
fi
cp /etc/resolv.conf "$tree/etc/resolv.conf"
cp "$app_deb" "$service_deb" "$tree/root/"

display=:$((90 + RANDOM % 100))
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  sleep 1
  for m in tmp/.X11-unix dev proc; do umount "$tree/$m" 2>/dev/null || true; done
}
trap cleanup EXIT
mount -t proc proc "$tree/proc"
mount --bind /dev "$tree/dev"

echo "== apt install"
chroot "$tree" bash -c "cd /root && apt-get update -q && apt-get install -y -q ./$(basename "$app_deb") ./$(basename "$service_deb")"
echo "== installed"
chroot "$tree" dpkg -s varnex varnex-accountd | grep -E '^(Package|Status|Version)'
echo "== libraries not found (expect 0)"
chroot "$tree" bash -c 'for f in /usr/lib/varnex/varnex /usr/lib/varnex/librelaycore.so /usr/bin/varnex-accountd; do ldd "$f"; done' |
  grep -c 'not found' || true

echo "== first start"
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
pids+=($!)
mkdir -p "$tree/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$tree/tmp/.X11-unix"
# The service as its unit starts it (there is no systemd in the tree).
chroot "$tree" su -s /bin/sh varnex-accountd -c \
  '/usr/bin/varnex-accountd --config /etc/varnex-accountd/accountd.conf' &
pids+=($!)
sleep 2
chroot "$tree" bash -c 'id tester >/dev/null 2>&1 || useradd -m tester'
chroot "$tree" su - tester -c \
  "DISPLAY=$display QT_QPA_PLATFORM=xcb VARNEX_ACCOUNT_URL=http://127.0.0.1:8787/api timeout 20 varnex" &
pids+=($!)
sleep 12
DISPLAY=$display import -window root "$tree.png"
echo "first screen: $tree.png"
