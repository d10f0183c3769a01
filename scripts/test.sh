#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; CTest's summary comes last.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
# Warnings are errors here (CI); a plain build.sh keeps them warnings, so a newer compiler's new
# warning does not stop a user's build.
ORATELLE_CMAKE_ARGS="-DORATELLE_WERROR=ON ${ORATELLE_CMAKE_ARGS:-}" "$root/scripts/build.sh"
build="${ORATELLE_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$build"
ctest --output-on-failure -j "${ORATELLE_JOBS:-$(nproc)}" "$@"
