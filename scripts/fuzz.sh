#!/usr/bin/env bash
# Builds the fuzz targets as libFuzzer programs (clang, ASan, UBSan) in build-fuzz/ and runs
# one of them. Usage: scripts/fuzz.sh [target-name [seconds]]   e.g. scripts/fuzz.sh preprocess_script 60
# Without a name it lists the targets.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
for pkg in clang libclang-rt-14-dev; do
  if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)" != "install ok installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$pkg" >/dev/null
  fi
done
build="$root/build-fuzz"
export CCACHE_DIR="${CCACHE_DIR:-$root/build/.ccache}"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORATELLE_BUILD_FUZZ=ON -DORATELLE_BUILD_BENCH=OFF \
    -DORATELLE_THIRD_PARTY_DIR="$root/build/third_party"
fi
targets=$(cd "$root/fuzz" && ls *.cpp | sed 's/\.cpp$//')
if [ $# -eq 0 ]; then
  echo "fuzz targets:"; echo "$targets" | sed 's/^/  /'; exit 0
fi
name="$1"; seconds="${2:-60}"
cmake --build "$build" -j "${ORATELLE_JOBS:-$(nproc)}" --target "fuzz_$name"
mkdir -p "$build/corpus/$name"
QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" -max_total_time="$seconds" "$build/corpus/$name"
