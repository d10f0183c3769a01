#!/usr/bin/env bash
# Configures and builds the project in build/. Extra arguments are build targets.
# ORATELLE_CMAKE_ARGS (e.g. "-DORATELLE_BACKEND_URL=https://...") are applied on every run that
# gives them; the values then stay in the build's cache for later runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORATELLE_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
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
