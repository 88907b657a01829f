#!/usr/bin/env bash
# Sourced by run.sh: starts the local account service on loopback with its
# SQLite store in the user's data folder, points the app at it through
# VARNEX_ACCOUNT_URL and stops it when the app ends. Set VARNEX_ACCOUNT_URL
# beforehand to use another service instead; VARNEX_ACCOUNTD_PORT picks the
# port (default 8787, a free one when that is taken).
if [ -z "${VARNEX_ACCOUNT_URL:-}" ]; then
  _vx_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  _vx_bin="${VARNEX_BUILD_DIR:-$_vx_root/build}/bin/varnex-accountd"
  _vx_data="${XDG_DATA_HOME:-$HOME/.local/share}/varnex/accountd"
  _vx_portfile="$_vx_data/port"
  mkdir -p "$_vx_data" && chmod 700 "$_vx_data"
  _vx_start() { # $1: port; gives 0 once the service listens
    rm -f "$_vx_portfile"
    "$_vx_bin" --listen 127.0.0.1 --port "$1" --port-file "$_vx_portfile" \
      --database "$_vx_data/accountd.sqlite" >>"$_vx_data/accountd.log" 2>&1 &
    _vx_pid=$!
    for _ in $(seq 100); do
      [ -s "$_vx_portfile" ] && return 0
      kill -0 "$_vx_pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  if _vx_start "${VARNEX_ACCOUNTD_PORT:-8787}" || _vx_start 0; then
    export VARNEX_ACCOUNT_URL="http://127.0.0.1:$(cat "$_vx_portfile")/api"
    trap 'kill "$_vx_pid" 2>/dev/null' EXIT
    # run.sh execs the app in this same process, which drops the trap: a
    # watcher on this PID stops the service when the app exits.
    ( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$_vx_pid" 2>/dev/null ) &
  else
    echo "start-accountd.sh: the account service did not start; see $_vx_data/accountd.log" >&2
  fi
fi
