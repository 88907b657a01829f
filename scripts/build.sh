#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ with ccache.
# Usage: scripts/build.sh [--tests]   (tests are built only when asked)
# VARNEX_SANITIZE=address,undefined builds with those sanitizers (use its own
# VARNEX_BUILD_DIR: the flags change every object).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON
# The test build (what CI runs) treats warnings as errors; the run build does
# not, so a newer compiler's new warning never stops a user's start.
werror="${VARNEX_WERROR:-$with_tests}"

# ccache hits across clones and rebuilds: relative paths, stable rcc timestamps.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1700000000)
build="${VARNEX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DVARNEX_BUILD_TESTS=$with_tests -DVARNEX_WERROR=$werror -DVARNEX_SANITIZE="${VARNEX_SANITIZE:-}" >/dev/null
cmake --build "$build" -j"$(nproc)"
