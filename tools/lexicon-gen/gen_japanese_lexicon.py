#!/usr/bin/python3
"""Builds the Japanese pronunciation lexicon asset from Debian's mecab-ipadic
sources (EUC-JP CSV) and kanjidic2 (XML).

Output: one compact JSON object
  {"words": {surface: [reading, ...]}, "kanji": {character: [reading, ...]}}
with every reading in hiragana (the Japanese pack compares readings as written
and folds recognised katakana to hiragana).
- words: ipadic entries whose surface holds at least one kanji, symbols left
  out; readings deduplicated, most frequent form (lowest cost) first.
  Inflected forms are separate entries (食べ, 行っ).
- kanji: kanjidic2 on readings, then kun stems (the part before the
  okurigana dot), "-" affix marks removed, deduplicated.
"""
import argparse
import csv
import glob
import gzip
import io
import os
import sys
import xml.etree.ElementTree as ET

from lexicon_json import write_json

DROPPED_POS = {"記号", "補助記号", "空白"}


def is_kanji(ch):
    cp = ord(ch)
    return (0x4E00 <= cp <= 0x9FFF or 0x3400 <= cp <= 0x4DBF or 0xF900 <= cp <= 0xFAFF
            or 0x20000 <= cp <= 0x2FA1F or ch in "々〆")


def is_katakana_reading(text):
    return bool(text) and all(0x30A1 <= ord(c) <= 0x30FA or c == "ー" for c in text)


def to_hiragana(text):
    # ァ..ヶ shift down to ぁ..ゖ; ー and ヷ..ヺ have no hiragana form and stay.
    return "".join(chr(ord(c) - 0x60) if 0x30A1 <= ord(c) <= 0x30F6 else c for c in text)


def read_ipadic(folder):
    files = sorted(glob.glob(os.path.join(folder, "*.csv")))
    if not files:
        raise FileNotFoundError(f"no ipadic CSV files in {folder}")
    best = {}  # surface -> {reading: lowest cost}
    for path in files:
        with open(path, encoding="euc_jp", newline="") as f:
            for row in csv.reader(f):
                if len(row) < 12 or row[4] in DROPPED_POS:
                    continue
                surface = row[0]
                if not any(is_kanji(c) for c in surface):
                    continue
                reading = row[11].replace("・", "")
                if not is_katakana_reading(reading):
                    continue
                try:
                    cost = int(row[3])
                except ValueError:
                    continue
                readings = best.setdefault(surface, {})
                reading = to_hiragana(reading)
                if reading not in readings or cost < readings[reading]:
                    readings[reading] = cost
    words = {}
    for surface in sorted(best):
        readings = best[surface]
        words[surface] = sorted(readings, key=lambda r: (readings[r], r))
    return words


def read_kanjidic(path):
    kanji = {}
    with gzip.open(path, "rb") as f:
        for _, element in ET.iterparse(f, events=("end",)):
            if element.tag != "character":
                continue
            literal = element.findtext("literal") or ""
            on, kun = [], []
            for reading in element.iter("reading"):
                kind = reading.get("r_type")
                text = (reading.text or "").strip()
                if kind == "ja_on":
                    on.append(to_hiragana(text.replace("-", "")))
                elif kind == "ja_kun":
                    kun.append(to_hiragana(text.split(".", 1)[0].replace("-", "")))
            readings = list(dict.fromkeys(r for r in on + kun if r))
            if literal and readings:
                kanji[literal] = readings
            element.clear()
    return dict(sorted(kanji.items()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ipadic", help="folder of mecab-ipadic's *.csv files")
    parser.add_argument("kanjidic", help="kanjidic2.xml.gz")
    parser.add_argument("output", help="japanese_lexicon.json to write")
    args = parser.parse_args()
    words = read_ipadic(args.ipadic)
    kanji = read_kanjidic(args.kanjidic)
    if len(words) < 1000 or len(kanji) < 1000:
        sys.exit(f"gen_japanese_lexicon: too few entries ({len(words)} words, {len(kanji)} kanji)")
    write_json(args.output, {"words": words, "kanji": kanji})
    print(f"gen_japanese_lexicon: {len(words)} words, {len(kanji)} kanji -> {args.output}")


if __name__ == "__main__":
    main()
