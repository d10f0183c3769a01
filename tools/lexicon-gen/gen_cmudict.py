#!/usr/bin/python3
"""Builds the English pronunciation lexicon asset from the CMU pronouncing
dictionary as packaged on npm (cmu-pronouncing-dictionary, index.js).

Output: one compact JSON object {word: "ARPAbet phones"}.
- Keys are in the form the English pack looks words up in: lower case with
  every character outside a-z and 0-9 removed. The pack splits words at
  hyphens and periods, so entries spelled with them can never be looked up
  and are left out; apostrophe spellings (o'brien, don't) are kept under
  their stripped key unless a plain entry of that spelling exists.
- Alternate pronunciations "word(2)" are left out: the pack reads one
  pronunciation per word, the first.
- Phones keep their stress digits and are separated by single spaces;
  trailing "# ..." comments of the source are dropped.
"""
import argparse
import json
import re
import sys

from lexicon_json import write_json

PLAIN_KEY = re.compile(r"[a-z0-9]+")
ALTERNATE = re.compile(r"\(\d+\)$")
PHONE = re.compile(r"[A-Z]+[0-2]?")


def read_source(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    marker = text.find("= {")
    if marker < 0:
        raise ValueError(f"{path}: no dictionary object literal found")
    return json.loads(text[marker + 2:])


def clean_pronunciation(value):
    phones = value.split("#", 1)[0].split()
    if not phones or not all(PHONE.fullmatch(p) for p in phones):
        return None
    return " ".join(phones)


def build(source):
    plain, apostrophe = {}, {}
    for key in sorted(source):
        word = key.lower()
        if ALTERNATE.search(word):
            continue
        phones = clean_pronunciation(source[key])
        if phones is None:
            continue
        if PLAIN_KEY.fullmatch(word):
            plain.setdefault(word, phones)
        elif re.fullmatch(r"[a-z0-9']+", word):
            stripped = word.replace("'", "")
            if stripped:
                apostrophe.setdefault(stripped, phones)
    for word, phones in apostrophe.items():
        plain.setdefault(word, phones)
    return dict(sorted(plain.items()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="index.js of cmu-pronouncing-dictionary")
    parser.add_argument("output", help="cmudict.json to write")
    args = parser.parse_args()
    words = build(read_source(args.source))
    if len(words) < 1000:
        sys.exit(f"gen_cmudict: only {len(words)} entries read from {args.source}")
    write_json(args.output, words)
    print(f"gen_cmudict: {len(words)} words -> {args.output}")


if __name__ == "__main__":
    main()
