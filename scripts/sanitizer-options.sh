# Sourced by the sanitizer scripts (root set): the two sanitizer builds, their CMake options and
# the sanitizers' run-time options, so every script builds and runs the same trees.
#
# build-asan/: AddressSanitizer and UndefinedBehaviorSanitizer, otherwise the build users run (no
# logging: its tests check that the program prints nothing). build-tsan/: ThreadSanitizer, a
# logging build (the log's tests check what it prints there). Both are unity builds.
# Suppressions: tests/sanitizers/, only reports from inside third-party code, each with its reason.
asan_build="${ORATELLE_ASAN_BUILD_DIR:-$root/build-asan}"
asan_cmake_args="-DORATELLE_SANITIZE=address,undefined -DORATELLE_LOGGING=OFF -DORATELLE_UNITY_BUILD=${ORATELLE_UNITY_BUILD:-ON}"
tsan_build="${ORATELLE_TSAN_BUILD_DIR:-$root/build-tsan}"
tsan_cmake_args="-DORATELLE_SANITIZE_THREAD=ON -DORATELLE_LOGGING=ON -DORATELLE_BUILD_BENCH=OFF -DORATELLE_UNITY_BUILD=${ORATELLE_UNITY_BUILD:-ON}"

supp="$root/tests/sanitizers"
export ASAN_OPTIONS="detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:suppressions=$supp/asan.supp${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A race report makes the program exit with 66 at its end, so the test fails.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:print_suppressions=0${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
