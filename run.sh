#!/usr/bin/env bash
# Builds Varnex and starts it, with the local account service. Installs the
# packages it needs first: as root directly, as a normal user through sudo
# (asked only when something is missing); everything else runs as the caller,
# with the data in the caller's folders. Arguments are passed to the app.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/build.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start it from a desktop session, or e.g. 'xvfb-run -a ./run.sh' for a virtual one." >&2
  exit 2
fi

# The local account service on loopback; the app is pointed at it.
if [ -f "$root/scripts/start-accountd.sh" ]; then
  # shellcheck source=/dev/null
  . "$root/scripts/start-accountd.sh"
fi

exec "${VARNEX_BUILD_DIR:-$root/build}/bin/varnex" "$@"
