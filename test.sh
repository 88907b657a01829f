#!/usr/bin/env bash
# Builds Varnex with its tests and runs the whole suite through CTest. Run as
# root on a fresh Debian 12 machine: it installs every package it needs first.
# Extra arguments go to ctest (e.g. ./test.sh -R settings).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/build.sh" --tests
build="${VARNEX_BUILD_DIR:-$root/build}"
exec ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
