#!/usr/bin/env bash
# Builds test programs with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs their tests; any report fails the test it comes from. Which programs: the folders of tests/
# named in ORATELLE_SANITIZE_TESTS (default: the core, and the programs that test ownership,
# shutdown and asynchronous code, which fit into the CI's time on two cores; "all" builds and runs
# the whole suite). Extra arguments go to ctest.
# Run scripts/install-deps.sh first (scripts/test.sh does).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
programs="${ORATELLE_SANITIZE_TESTS:-core app teleprompter output account library host}"
export ORATELLE_BUILD_DIR="${ORATELLE_ASAN_BUILD_DIR:-$root/build-asan}"
# Benchmarks are not built. It is a logging build: its tests check what the log prints there (the
# main build, the one users run, checks that nothing is printed), and a report comes with the lines.
export ORATELLE_CMAKE_ARGS="-DORATELLE_SANITIZE=address,undefined -DORATELLE_LOGGING=ON -DORATELLE_BUILD_BENCH=OFF ${ORATELLE_CMAKE_ARGS:-}"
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

supp="$root/tests/sanitizers"
export ASAN_OPTIONS="detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:suppressions=$supp/asan.supp${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$ORATELLE_BUILD_DIR"
ctest --output-on-failure -j "${ORATELLE_JOBS:-$(nproc)}" "${labels[@]}" "$@"
