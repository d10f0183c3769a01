#!/usr/bin/env bash
# Fails when a C++ file's layout differs from .clang-format; prints the files and how to fix them.
# With --fix, reformats them instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# One version decides layout: a newer clang-format lays out the same code differently.
formatter="${ORATELLE_CLANG_FORMAT:-clang-format-14}"
if ! "$formatter" --version 2>/dev/null | grep -q 'version 14\.'; then
  echo "check-format: needs clang-format 14 ($formatter; Debian 12's clang-format-14 package)"
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 20 "$formatter" -i
  exit 0
fi
bad=$(printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 20 "$formatter" --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h):' | sort -u | tr -d ':' || true)
if [ -n "$bad" ]; then
  echo "check-format: these files differ from .clang-format (run scripts/check-format.sh --fix):"
  printf '  %s\n' $bad
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
