#!/usr/bin/env bash
# The sanitizer pass: builds the program with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs it as a presenter does: the prompter opened and quit twenty times (Ctrl+Q,
# Window > Close Window, the close button in turn) and a start with an expired reset link and no
# backend. Any sanitizer report, crash or exit code other than 0 fails the pass.
# ORATELLE_QUIT_RUNS changes the number of quits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The same configuration as test-sanitized.sh, so both share build-asan/.
build="${ORATELLE_ASAN_BUILD_DIR:-$root/build-asan}"
ORATELLE_BUILD_DIR="$build" \
ORATELLE_CMAKE_ARGS="-DORATELLE_SANITIZE=address,undefined -DORATELLE_LOGGING=ON -DORATELLE_BUILD_BENCH=OFF" \
  "$root/scripts/build.sh" Oratelle oratelle-decode-worker
python3 "$root/tests/host/program_end_check.py" "$build/Oratelle" --check quit --check link \
  --quit-runs "${ORATELLE_QUIT_RUNS:-20}"
