#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs
# its tests; any report fails the test it comes from. Which programs: the folders of tests/ named
# in ORATELLE_SANITIZE_TESTS, e.g. "library speech" (default "all": everything, the fuzz targets'
# runs, the checks of the program and the benchmarks' build included; CI runs that). Extra
# arguments go to ctest. ORATELLE_UNITY_BUILD=OFF builds file by file.
# Run scripts/install-deps.sh first (scripts/test.sh does).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/sanitizer-options.sh"
programs="${ORATELLE_SANITIZE_TESTS:-all}"
export ORATELLE_BUILD_DIR="$asan_build"
export ORATELLE_CMAKE_ARGS="$asan_cmake_args ${ORATELLE_CMAKE_ARGS:-}"
if [ "$programs" = all ]; then
  "$root/scripts/build.sh"
  labels=()
else
  targets=(Oratelle oratelle-decode-worker)
  for program in $programs; do targets+=("test_$program"); done
  # The library's tests also run the script tool.
  case " $programs " in *" library "*) targets+=(script-tool) ;; esac
  "$root/scripts/build.sh" "${targets[@]}"
  labels=(-L "^($(echo "$programs" | tr ' ' '|'))\$")
fi
cd "$asan_build"
ctest --output-on-failure -j "${ORATELLE_TEST_JOBS:-${ORATELLE_JOBS:-$(nproc)}}" "${labels[@]}" "$@"
