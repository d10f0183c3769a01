#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs (clang 16, ASan, UBSan) in build-fuzz/ and runs
# one of them. clang 14, Debian's default, cannot emit sanitizer coverage for coroutine bodies.
#   scripts/fuzz.sh                      builds every target and lists them
#   scripts/fuzz.sh NAME [SECONDS [ARGS...]]  builds NAME and runs it (60 s by default) on its
#                                        corpus, build-fuzz/corpus/NAME, and its committed seeds,
#                                        fuzz/seeds/NAME; ARGS go to libFuzzer
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
for pkg in clang-16 libclang-rt-16-dev; do
  if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)" != "install ok installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null
  fi
done
build="$root/build-fuzz"
export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
if [ ! -f "$build/build.ninja" ]; then
  # -O1 with line tables, as fuzzing is usually built: quick to compile, readable stacks.
  CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" \
    -DORATELLE_BUILD_FUZZ=ON -DORATELLE_BUILD_BENCH=OFF -DORATELLE_BUILD_TOOLS=OFF \
    -DORATELLE_THIRD_PARTY_DIR="$root/build/third_party"
fi
targets=$(cd "$root/fuzz" && ls *.cpp | sed 's/\.cpp$//')
jobs="${ORATELLE_JOBS:-$(nproc)}"
if [ $# -eq 0 ]; then
  cmake --build "$build" -j "$jobs" --target $(echo "$targets" | sed 's/^/fuzz_/')
  echo "fuzz targets (build-fuzz/fuzz/fuzz_NAME):"; echo "$targets" | sed 's/^/  /'; exit 0
fi
name="$1"; seconds="${2:-60}"; shift $(( $# < 2 ? $# : 2 ))
cmake --build "$build" -j "$jobs" --target "fuzz_$name"
mkdir -p "$build/corpus/$name"
# The committed seeds (fuzz/seeds/NAME) are read beside the corpus; new inputs go to the corpus.
seeds=()
[ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" -max_total_time="$seconds" "$@" "$build/corpus/$name" "${seeds[@]}"
