#!/usr/bin/env python3
"""Fails when a Qt Linguist file lacks a finished translation of a text in the code.

    check_translations.py [--lupdate LUPDATE --sources LIST [--lupdate-option OPT ...]] TS...

With --lupdate, the .ts files are first copied into a temporary folder and brought up to date
there with the sources in LIST (an lupdate list file), so texts added to the code since the
last update count as missing; the files in the tree stay as they are.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def problems_of(path):
    name = os.path.basename(path)
    root = ET.parse(path).getroot()
    found = []
    for context in root.iter("context"):
        context_name = context.findtext("name", default="")
        for message in context.iter("message"):
            source = message.findtext("source", default="")
            translation = message.find("translation")
            kind = translation.get("type", "") if translation is not None else ""
            # Texts no longer in the code are not needed.
            if kind in ("vanished", "obsolete"):
                continue
            if translation is None:
                reason = "missing translation"
            elif kind == "unfinished":
                reason = "unfinished translation"
            else:
                forms = translation.findall("numerusform")
                texts = [form.text or "" for form in forms] if forms else [translation.text or ""]
                reason = "empty translation" if any(not text.strip() for text in texts) else None
            if reason:
                found.append(f'{name}: {context_name}: "{source}": {reason}')
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate")
    parser.add_argument("--sources")
    parser.add_argument("--lupdate-option", action="append", default=[])
    parser.add_argument("ts_files", nargs="+")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        files = args.ts_files
        if args.lupdate:
            files = []
            for path in args.ts_files:
                copy = os.path.join(scratch, os.path.basename(path))
                shutil.copyfile(path, copy)
                files.append(copy)
            result = subprocess.run([args.lupdate, *args.lupdate_option, "@" + args.sources, "-ts", *files],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if result.returncode != 0:
                print(result.stdout)
                print("lupdate failed", file=sys.stderr)
                return 2
        problems = [problem for path in files for problem in problems_of(path)]
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} text(s) without a finished translation; run scripts/update-translations.sh "
              "and translate them in the .ts files", file=sys.stderr)
        return 1
    print(f"{len(args.ts_files)} translation files complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
