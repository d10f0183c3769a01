#!/usr/bin/env bash
# Installs the speech model voice follow needs (SenseVoice, sherpa-onnx's int8 release of
# 2024-07-17: model.int8.onnx and tokens.txt) into the asset folder the app searches, unless it
# is already there. ./scripts/run-app.sh runs it when the model is missing; it can be run alone.
#
# Each file is downloaded under a temporary name beside the asset folder, resumed where a broken
# download stopped (also by the next run), checked against the size the server announced and a
# least plausible size, and moved into place only when both files are whole. Then the app's own
# check (Oratelle --check-installation) loads the model in its decode worker; a model it
# refuses is removed again.
#
# Environment:
#   ORATELLE_ASSET_BASE_DIR    the folder holding assets/, as for the app (default: the build folder)
#   ORATELLE_BUILD_DIR         the build folder (default: build/)
#   ORATELLE_SPEECH_MODEL_URL  where the two files are published (a mirror, a local server)
#   ORATELLE_SPEECH_MODEL_MIN_BYTES, ORATELLE_SPEECH_TOKENS_MIN_BYTES
#                              least plausible sizes of the files (for a mirror of another build)
# Exit status: 0 the model is in place, 1 a download or check failed, 3 the server could not be
# reached (the message says where to get the files and where to put them).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORATELLE_BUILD_DIR:-$root/build}"
base="${ORATELLE_ASSET_BASE_DIR:-$build}"
model_name="sherpa-onnx-sense-voice-zh-en-ja-ko-yue-int8-2024-07-17"
dest="$base/assets/models/$model_name"
url="${ORATELLE_SPEECH_MODEL_URL:-https://huggingface.co/csukuangfj/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-2024-07-17/resolve/main}"
url="${url%/}"
# Outside assets/: the build lists every file under it as a packaged asset.
download="$base/.speech-model-download"
# The published files are 239 MB and 316 kB; anything far smaller is an error page or a cut file.
declare -A min_bytes=(
  [tokens.txt]="${ORATELLE_SPEECH_TOKENS_MIN_BYTES:-200000}"
  [model.int8.onnx]="${ORATELLE_SPEECH_MODEL_MIN_BYTES:-200000000}"
)
files=(tokens.txt model.int8.onnx)
attempts=5

say() { echo "get-speech-model: $*"; }

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

installed() {
  local name
  for name in "${files[@]}"; do
    [ -f "$dest/$name" ] && [ "$(file_size "$dest/$name")" -ge "${min_bytes[$name]}" ] || return 1
  done
}

offline_help() {
  cat <<EOF
get-speech-model: could not reach $url
Voice follow needs the speech model; the app starts without it. To install it by hand, download
    $url/model.int8.onnx
    $url/tokens.txt
or take both from sherpa-onnx's release archive
    https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/sherpa-onnx-sense-voice-zh-en-ja-ko-yue-2024-07-17.tar.bz2
and put the two files into
    $dest/
Then press Retry in the prompter ($build/Oratelle --check-installation checks them).
EOF
}

# The size the server announces for a URL (after redirects); empty when it announces none.
announced_size() {
  curl --silent --show-error --fail --location --head --connect-timeout 20 --max-time 60 "$1" |
    tr -d '\r' | awk 'tolower($1) == "content-length:" { size = $2 } END { print size }'
}

# Downloads one file to $download/NAME, resuming a partial NAME.part. Returns 3 when the server
# cannot be reached at all, 1 on any other failure.
fetch() {
  local name="$1" source="$url/$1" part="$download/$1.part" total status size
  total="$(announced_size "$source")" || status=$?
  if [ "${status:-0}" -ne 0 ]; then
    case "$status" in 5|6|7|28|35) return 3 ;; esac
    say "$source: the server refused the request (curl exit $status)"
    return 1
  fi
  if [ -n "$total" ] && [ "$(file_size "$part")" -gt "$total" ]; then
    rm -f "$part"
  fi
  say "downloading $name${total:+ ($total bytes)} from $source"
  local attempt
  for ((attempt = 1; attempt <= attempts; attempt++)); do
    status=0
    if [ -n "$total" ] && [ -f "$part" ] && [ "$(file_size "$part")" -eq "$total" ]; then
      break
    fi
    curl --fail --location --connect-timeout 20 --speed-limit 1024 --speed-time 60 --progress-bar \
      --continue-at - --output "$part" "$source" || status=$?
    [ "$status" -eq 0 ] && break
    if [ "$status" -eq 33 ]; then
      # The server cannot resume: start the file again.
      rm -f "$part"
    fi
    say "$name: download interrupted (curl exit $status); resuming ($attempt of $attempts)"
    sleep 2
  done
  size="$(file_size "$part")"
  if [ "$status" -ne 0 ] && ! { [ -n "$total" ] && [ "$size" -eq "$total" ]; }; then
    say "$name: download failed after $attempts attempts; $size bytes kept in $part for the next run"
    return 1
  fi
  if [ -n "$total" ] && [ "$size" -ne "$total" ]; then
    say "$name: refused: $size bytes, the server announced $total"
    rm -f "$part"
    return 1
  fi
  if [ "$size" -lt "${min_bytes[$name]}" ]; then
    say "$name: refused: only $size bytes (the file is at least ${min_bytes[$name]}); not the model file"
    rm -f "$part"
    return 1
  fi
  mv -f "$part" "$download/$name"
}

# The app's own check: its decode worker loads the installed model. Prints the check's lines.
app_check() {
  local program="$build/Oratelle" output status=0
  if [ ! -x "$program" ]; then
    say "the app is not built yet: build it and run $program --check-installation to check the model"
    return 0
  fi
  output="$(QT_QPA_PLATFORM=offscreen timeout 300 "$program" --check-installation 2>/dev/null)" || status=$?
  echo "$output" | grep -E '^(FAILED )?(speech model|decode worker):' || true
  if grep -qE '^FAILED (speech model|decode worker):' <<<"$output" || [ "$status" -eq 124 ]; then
    return 1
  fi
  return 0
}

if installed; then
  say "the speech model is in place: $dest"
  exit 0
fi
command -v curl >/dev/null || { say "curl is missing (Debian package curl)"; exit 1; }
mkdir -p "$download"
for name in "${files[@]}"; do
  status=0
  [ -f "$download/$name" ] && [ "$(file_size "$download/$name")" -ge "${min_bytes[$name]}" ] && continue
  fetch "$name" || status=$?
  if [ "$status" -eq 3 ]; then
    rmdir "$download" 2>/dev/null || true
    offline_help
    exit 3
  fi
  [ "$status" -eq 0 ] || exit 1
done

mkdir -p "$dest"
# The model last: the app uses the folder once both files are there.
mv -f "$download/tokens.txt" "$dest/tokens.txt"
mv -f "$download/model.int8.onnx" "$dest/model.int8.onnx"
rmdir "$download" 2>/dev/null || true
say "installed into $dest"
if ! app_check; then
  rm -f "$dest/model.int8.onnx" "$dest/tokens.txt"
  say "the app could not load the downloaded model; it was removed again (run this script to download it anew)"
  exit 1
fi
