#!/usr/bin/env bash
# Runs one test executable in a private environment: its own HOME, XDG folders
# and Varnex data folder under a fresh temporary directory, removed afterwards.
# --keyring: also a private D-Bus session with an unlocked gnome-keyring, so
#            QtKeychain reaches a real Secret Service without touching the user's own.
# --bus:     a private D-Bus session with no Secret Service on it (a desktop
#            without a keyring).
# --display: a private Xvfb server; Qt runs on it with the xcb platform and its
#            default renderer, as on a user's desktop.
set -u
keyring=0 bus=0 display=0
while [ $# -gt 0 ]; do
  case "$1" in
    --keyring) keyring=1; shift ;;
    --bus) bus=1; shift ;;
    --display) display=1; shift ;;
    *) break ;;
  esac
done
root=$(mktemp -d "${TMPDIR:-/tmp}/varnex-test.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$root"
}
trap cleanup EXIT
mkdir -p "$root/home" "$root/run" "$root/data" "$root/config" "$root/cache" "$root/documents" "$root/tmp"
chmod 700 "$root/run"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/run" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_DOCUMENTS_DIR="$root/documents" VARNEX_TEST_ROOT="$root" TMPDIR="$root/tmp"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
# Tests talk only to loopback: unless a test starts its own account service,
# the built-in address (and the update feed behind it) is a closed local port.
export VARNEX_ACCOUNT_URL="http://127.0.0.1:9/api"
# Sanitizer builds: stop at the first finding, with a stack. Leak checks are
# off: the libraries below us (fontconfig, Mesa, D-Bus) keep memory to exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [ "$display" = 1 ]; then
  # -displayfd picks a free display number without racing other tests.
  exec 5>"$root/display"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -nolisten unix-abstract >"$root/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 5>&-
  for _ in $(seq 1 100); do [ -s "$root/display" ] && break; sleep 0.1; done
  if [ ! -s "$root/display" ]; then
    echo "run-test.sh: Xvfb did not start:" >&2; cat "$root/xvfb.log" >&2; exit 1
  fi
  export DISPLAY=":$(head -n1 "$root/display")" QT_QPA_PLATFORM=xcb
  unset QT_QUICK_BACKEND
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"
fi
if [ "$keyring" = 1 ]; then
  # The unlock password only protects this throw-away keyring.
  dbus-run-session -- bash -c \
    'printf "%s" "test-keyring-unlock" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1; exec "$@"' \
    _ "$@"
  exit $?
fi
if [ "$bus" = 1 ]; then
  # A session bus that activates nothing: the installed keyring's service
  # file would otherwise start one on the first request.
  cat >"$root/session-bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-run-session --config-file="$root/session-bus.conf" -- "$@"
  exit $?
fi
"$@"
