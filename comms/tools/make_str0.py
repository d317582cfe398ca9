#!/usr/bin/env python3
"""Builds a "STR0" string table from a text table of ours.

Each line of the text table is `id|text` (everything after the first bar,
spaces included, is the text); blank lines and lines starting with '#' are
skipped. Ids must be unique and ascending. The table is: "STR0", the count,
one (id, offset, length) entry per text, then the UTF-16LE texts back to back;
offsets count from the first byte of the table.
"""
import struct
import sys


def read_rows(path):
    rows = []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            ident, bar, text = line.partition("|")
            if not bar:
                sys.exit(f"{path}:{number}: expected id|text")
            rows.append((int(ident), text, number))
    for (a, _, _), (b, _, n) in zip(rows, rows[1:]):
        if b <= a:
            sys.exit(f"{path}:{n}: id {b} does not follow {a}")
    return rows


def build(rows):
    offset = 8 + 12 * len(rows)
    index, texts = [], []
    for ident, text, _ in rows:
        encoded = text.encode("utf-16-le")
        index.append(struct.pack("<iII", ident, offset, len(text)))
        texts.append(encoded)
        offset += len(encoded)
    return b"STR0" + struct.pack("<I", len(rows)) + b"".join(index) + b"".join(texts)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_str0.py TABLE.txt OUT.str0")
    data = build(read_rows(sys.argv[1]))
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
