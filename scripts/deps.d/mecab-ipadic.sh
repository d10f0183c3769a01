#!/usr/bin/env bash
# Unpacks Debian's mecab-ipadic (the IPA dictionary's EUC-JP CSV sources) into
# $1/mecab-ipadic/ for the Japanese lexicon generator. The package is unpacked,
# not installed: installing pulls in mecab and compiles the dictionary.
# Idempotent: does nothing once the stamp is there.
set -euo pipefail
third_party="${1:?usage: mecab-ipadic.sh THIRD_PARTY_DIR}"
dest="$third_party/mecab-ipadic"
stamp="$dest/.installed-mecab-ipadic"
[ -f "$stamp" ] && exit 0

echo "install-deps: unpacking mecab-ipadic"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# apt-get download needs current package lists; refresh them once if it fails.
if ! (cd "$tmp" && apt-get download -qq mecab-ipadic >/dev/null 2>&1); then
  "${sudo_cmd[@]}" apt-get update -qq
  (cd "$tmp" && apt-get download -qq mecab-ipadic >/dev/null)
fi
deb=$(ls "$tmp"/mecab-ipadic_*.deb)
rm -rf "$dest"
mkdir -p "$dest"
dpkg -x "$deb" "$dest"
ls "$dest"/usr/share/mecab/dic/ipadic/*.csv >/dev/null
basename "$deb" > "$stamp"
