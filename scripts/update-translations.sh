#!/usr/bin/env bash
# Brings translations/oratelle_<lang>.ts up to date with the texts in the code (lupdate):
# new texts appear as unfinished entries to translate, removed texts disappear.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec "$root/scripts/build.sh" update_translations
