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

# build-asan/ is built with clang: it compiles this tree in about two thirds of GCC's time.
# build-tsan/ with GCC: clang 16's ThreadSanitizer fails its own check in the parent after the
# clone() by which Qt starts a process. ORATELLE_SANITIZER_CC/CXX choose for both.
export CC="${ORATELLE_SANITIZER_CC:-clang-16}" CXX="${ORATELLE_SANITIZER_CXX:-clang++-16}"
tsan_cc="${ORATELLE_SANITIZER_CC:-gcc}" tsan_cxx="${ORATELLE_SANITIZER_CXX:-g++}"

# clang's runtimes name their stacks with llvm-symbolizer-16 (package llvm-16) and print bare
# offsets without it: where only another llvm-symbolizer is installed, they use that one.
symbolizer=""
if ! command -v llvm-symbolizer-16 >/dev/null && command -v llvm-symbolizer >/dev/null; then
    symbolizer=":external_symbolizer_path=$(command -v llvm-symbolizer)"
fi

supp="$root/tests/sanitizers"
export ASAN_OPTIONS="detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:suppressions=$supp/asan.supp$symbolizer${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0$symbolizer${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp$symbolizer${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A race report makes the program exit with 66 at its end, so the test fails.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:print_suppressions=0$symbolizer${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
