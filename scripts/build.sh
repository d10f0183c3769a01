#!/usr/bin/env bash
# Configures and builds the project in build/. Extra arguments are build targets.
# ORATELLE_CMAKE_ARGS (e.g. "-DORATELLE_BACKEND_URL=https://...") are applied on every run that
# gives them; the values then stay in the build's cache for later runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORATELLE_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
# Lets ccache cache the units built with a precompiled header (and the header just written).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
jobs="${ORATELLE_JOBS:-$(nproc)}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${ORATELLE_CMAKE_ARGS:-}
elif [ -n "${ORATELLE_CMAKE_ARGS:-}" ]; then
  cmake -S "$root" -B "$build" ${ORATELLE_CMAKE_ARGS}
fi
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$jobs" --target "$@"
else
  cmake --build "$build" -j "$jobs"
fi
