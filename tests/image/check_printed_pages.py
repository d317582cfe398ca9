#!/usr/bin/env python3
"""Judges the PDFs image_print_tests printed (listed in manifest.txt) with
poppler's tools: the page count (pdfinfo) and, on page 1 rendered at the
printer's 300 dpi (pdftoppm), the box of everything not white, its size,
its place against another PDF's box, and probe colours inside it.

  manifest line: file|pages|check ...
    size=W,H          the box is W x H pixels (within 3)
    from=FILE,DX,DY   the box starts DX, DY pixels right of and below FILE's
    px=X,Y,RRGGBB     the colour at X, Y from the box's corner (within 48)
"""
import os
import subprocess
import sys
import tempfile

SIZE_SLACK = 3
COLOUR_SLACK = 48


def render(pdf, work):
    base = os.path.join(work, os.path.basename(pdf))
    subprocess.run(["pdftoppm", "-r", "300", "-f", "1", "-l", "1", pdf, base], check=True)
    ppm = [f for f in os.listdir(work) if f.startswith(os.path.basename(pdf)) and f.endswith(".ppm")]
    with open(os.path.join(work, ppm[0]), "rb") as f:
        data = f.read()
    # P6 <w> <h> <max>\n then rows of RGB
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P6", fields[0]
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def box(width, height, pixels):
    """Box (left, top, right, bottom) of the pixels that are not near white."""
    near_white = bytes(255 if b >= 0xF0 else 0 for b in range(256))
    stride = width * 3
    left, top, right, bottom = width, None, -1, None
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride].translate(near_white)
        stripped = row.lstrip(b"\xff")
        if not stripped:
            continue
        top = y if top is None else top
        bottom = y
        left = min(left, (stride - len(stripped)) // 3)
        right = max(right, (len(row.rstrip(b"\xff")) - 1) // 3)
    if top is None:
        return None
    return left, top, right + 1, bottom + 1


def main():
    folder = sys.argv[1]
    manifest = os.path.join(folder, "manifest.txt")
    if not os.path.exists(manifest):
        print("no manifest in %s: nothing was printed" % folder)
        return 77
    failures = []
    boxes = {}
    entries = []
    with open(manifest) as f:
        for line in f:
            line = line.strip()
            if line:
                entries.append(line.split("|"))
    with tempfile.TemporaryDirectory() as work:
        for name, pages, checks in entries:
            pdf = os.path.join(folder, name)
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            count = [l.split()[-1] for l in info.splitlines() if l.startswith("Pages:")]
            if count != [pages]:
                failures.append("%s: %s pages, not %s" % (name, count, pages))
                continue
            width, height, pixels = render(pdf, work)
            b = box(width, height, pixels)
            boxes[name] = b
            if b is None:
                failures.append("%s: the page is blank" % name)
                continue
            for check in checks.split():
                kind, _, value = check.partition("=")
                if kind == "size":
                    w, h = (int(v) for v in value.split(","))
                    if abs(b[2] - b[0] - w) > SIZE_SLACK or abs(b[3] - b[1] - h) > SIZE_SLACK:
                        failures.append("%s: box %dx%d, not %dx%d" % (name, b[2] - b[0], b[3] - b[1], w, h))
                elif kind == "from":
                    other, dx, dy = value.split(",")
                    o = boxes.get(other)
                    if o is None:
                        failures.append("%s: %s was not judged before" % (name, other))
                    elif abs(b[0] - o[0] - int(dx)) > SIZE_SLACK or abs(b[1] - o[1] - int(dy)) > SIZE_SLACK:
                        failures.append("%s: placed %d,%d from %s, not %s,%s" %
                                        (name, b[0] - o[0], b[1] - o[1], other, dx, dy))
                elif kind == "px":
                    x, y, colour = value.split(",")
                    px, py = b[0] + int(x), b[1] + int(y)
                    at = (py * width + px) * 3
                    got = pixels[at:at + 3]
                    want = bytes.fromhex(colour)
                    if any(abs(g - w) > COLOUR_SLACK for g, w in zip(got, want)):
                        failures.append("%s: colour %s at %s,%s, not %s" % (name, got.hex(), x, y, colour))
                else:
                    failures.append("%s: unknown check %s" % (name, check))
            print("%s: %s page(s), box %s" % (name, pages, b))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
