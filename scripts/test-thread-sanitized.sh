#!/usr/bin/env bash
# Builds the test programs of the threaded code with ThreadSanitizer in build-tsan/ (a logging
# build) and runs them: the core (workers, the log), the alignment actor, speech, listening and
# the library's search index. A race report fails the test it comes from. Extra arguments go to
# ctest. Run scripts/install-deps.sh first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/sanitizer-options.sh"
programs="${ORATELLE_TSAN_TESTS:-core actor speech listening library_search}"
export ORATELLE_BUILD_DIR="$tsan_build" CC="$tsan_cc" CXX="$tsan_cxx"
export ORATELLE_CMAKE_ARGS="$tsan_cmake_args ${ORATELLE_CMAKE_ARGS:-}"
targets=(oratelle-decode-worker)
for program in $programs; do targets+=("test_$program"); done
"$root/scripts/build.sh" "${targets[@]}"
cd "$tsan_build"
ctest --output-on-failure -j "${ORATELLE_TEST_JOBS:-${ORATELLE_JOBS:-$(nproc)}}" \
  -L "^($(echo "$programs" | tr ' ' '|'))\$" "$@"
