#!/usr/bin/env bash
# Runs one test executable in a private environment: its own HOME, XDG folders
# and Varnex data folder under a fresh temporary directory, removed afterwards.
# --keyring: also a private D-Bus session with an unlocked gnome-keyring, so
# QtKeychain reaches a real Secret Service without touching the user's own.
set -u
keyring=0
if [ "${1:-}" = "--keyring" ]; then keyring=1; shift; fi
root=$(mktemp -d "${TMPDIR:-/tmp}/varnex-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/home" "$root/run" "$root/data" "$root/config" "$root/cache" "$root/documents" "$root/tmp"
chmod 700 "$root/run"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/run" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_DOCUMENTS_DIR="$root/documents" VARNEX_TEST_ROOT="$root" TMPDIR="$root/tmp"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
if [ "$keyring" = 1 ]; then
  # The unlock password only protects this throw-away keyring.
  exec dbus-run-session -- bash -c \
    'printf "%s" "test-keyring-unlock" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1; exec "$@"' \
    _ "$@"
fi
"$@"
