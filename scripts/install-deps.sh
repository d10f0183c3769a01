#!/usr/bin/env bash
# Installs what the project needs and is missing: Debian packages, then the
# pinned registry packages unpacked into build/third_party. Idempotent and quick
# when everything is already there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# scripts/apt-packages.txt plus one list per area in scripts/apt-packages.d/.
mapfile -t wanted < <(cat "$root/scripts/apt-packages.txt" "$root"/scripts/apt-packages.d/*.txt 2>/dev/null | grep -v -E '^\s*(#|$)' | sort -u)
# npm comes with nodejs on some machines; only ask Debian for it when absent.
command -v npm >/dev/null 2>&1 || wanted+=(npm)

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

third_party="$root/build/third_party"
mkdir -p "$third_party"
while read -r spec folder; do
  case "$spec" in ''|'#'*) continue ;; esac
  stamp="$third_party/$folder/.installed-$spec"
  [ -f "$stamp" ] && continue
  echo "install-deps: fetching $spec"
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$spec" >/dev/null)
  rm -rf "${third_party:?}/$folder"
  mkdir -p "$third_party/$folder"
  tar xzf "$tmp"/*.tgz -C "$third_party/$folder" --strip-components=1
  rm -rf "$tmp"
  touch "$stamp"
done < <(cat "$root/scripts/npm-packages.txt" "$root"/scripts/npm-packages.d/*.txt 2>/dev/null)

# Extra data sources some generators need (kept out of the apt list because
# they are unpacked rather than installed).
for hook in "$root"/scripts/deps.d/*.sh; do
  [ -e "$hook" ] || continue
  bash "$hook" "$third_party"
done
