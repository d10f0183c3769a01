#!/usr/bin/env bash
# check-install.sh BUILD_DIR SOURCE_DIR TEST_MODEL_DIR
set -euo pipefail
build="$1" source="$2" test_model="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/staged" >/dev/null
# Nothing may depend on where the app was installed.
mv "$work/staged" "$work/prefix"
prefix="$work/prefix"
for file in bin/Oratelle share/applications/oratelle.desktop share/icons/hicolor/scalable/apps/oratelle.svg \
            share/oratelle/AssetManifest.json; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/oratelle.desktop"
fi

# Without the real speech model, the tiny test model of the same shape stands in for it.
model_dir="$prefix/share/oratelle/assets/models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17"
if [ ! -e "$model_dir/model.int8.onnx" ]; then
  mkdir -p "$model_dir"
  cp "$test_model/model.int8.onnx" "$test_model/tokens.txt" "$model_dir/"
fi

mkdir -p "$work/home"
run_installed() {
  env -i HOME="$work/home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@"
}
# In a private mount namespace (root only) the build and source trees are covered by empty
# folders for the installed program; elsewhere the paths it reports are checked alone.
hide=()
mkdir -p "$work/probe"
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private mount -t tmpfs tmpfs "$work/probe" 2>/dev/null; then
  hide=(unshare --mount --propagation private bash -c \
        'mount -t tmpfs tmpfs "$0" && { [ ! -d "$1" ] || mount -t tmpfs tmpfs "$1"; } && shift && exec "$@"' \
        "$build" "$source")
  echo "build and source trees hidden"
else
  echo "build and source trees left visible (hiding them needs root)"
fi

status=0
output="$(run_installed "${hide[@]}" timeout 120 "$prefix/bin/Oratelle" --check-installation 2>&1)" || status=$?
echo "$output"
[ "$status" -eq 0 ] || { echo "installation check failed ($status)"; exit 1; }
for part in "library" "document readers" "assets" "speech model" "decode worker"; do
  if ! grep -q "^$part: $prefix/" <<<"$output"; then
    echo "$part is not taken from the installed prefix"
    exit 1
  fi
done
grep -q "^decode worker: ready" <<<"$output" || { echo "the decode worker did not start"; exit 1; }

# A plain start goes through the start-up gate to the home, then quits (start-up marks).
status=0
output="$(run_installed "${hide[@]}" env ORATELLE_STARTUP_MARKS=1 timeout 120 "$prefix/bin/Oratelle" 2>&1)" || status=$?
echo "$output"
[ "$status" -eq 0 ] && grep -q "^startup-mark home" <<<"$output" || { echo "the installed app did not start"; exit 1; }
echo "installed app works"
