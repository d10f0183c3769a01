#!/usr/bin/python3
"""Writes OUTPUT as the given text files joined by blank lines (licence
notices shipped beside the generated assets)."""
import os
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: write_notice.py OUTPUT INPUT...")
    output, inputs = sys.argv[1], sys.argv[2:]
    parts = []
    for path in inputs:
        with open(path, encoding="utf-8") as f:
            parts.append(f.read().strip("\n") + "\n")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
