#!/usr/bin/env bash
# Installs what is missing (the speech model too), builds the app and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Oratelle
# Without the speech model (offline, or a failed download) the app still starts; the script said why.
"$root/scripts/get-speech-model.sh" || echo "run-app: starting without the speech model; voice follow needs it"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Oratelle is built, but there is no display to open its window on."
  echo "Run it under a virtual display:   xvfb-run -a $root/scripts/run-app.sh"
  echo "or without any window:            QT_QPA_PLATFORM=offscreen $root/build/Oratelle"
  exit 2
fi
exec "${ORATELLE_BUILD_DIR:-$root/build}/Oratelle" "$@"
