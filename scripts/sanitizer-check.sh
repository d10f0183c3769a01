#!/usr/bin/env bash
# The sanitizer pass: builds the program with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs it as a presenter does: the prompter opened and quit twenty times (Ctrl+Q,
# Window > Close Window, the close button in turn) and a start with an expired reset link and no
# backend. Any sanitizer report, crash or exit code other than 0 fails the pass.
# ORATELLE_QUIT_RUNS changes the number of quits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The same build as test-sanitized.sh's.
source "$root/scripts/sanitizer-options.sh"
ORATELLE_BUILD_DIR="$asan_build" ORATELLE_CMAKE_ARGS="$asan_cmake_args ${ORATELLE_CMAKE_ARGS:-}" \
  "$root/scripts/build.sh" Oratelle oratelle-decode-worker
python3 "$root/tests/host/program_end_check.py" "$asan_build/Oratelle" --check quit --check link \
  --quit-runs "${ORATELLE_QUIT_RUNS:-20}"
