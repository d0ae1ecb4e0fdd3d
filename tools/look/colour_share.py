#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints, for each PNG given, the share of the frame its most common colour
covers, and exits 1 when any is over --max (a fraction, default 1).

    python3 tools/look/colour_share.py --max 0.35 shots/10-gameplay.png

The frames zorvane-screens and `zorvane --screenshot` write are 8-bit RGB or
RGBA PNGs; that is all this reads.
"""
import struct
import sys
import zlib
from collections import Counter


def pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, tag = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if tag == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(f"{path}: only 8-bit RGB or RGBA")
            channels = 3 if colour == 2 else 4
        elif tag == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def main(argv):
    limit = 1.0
    if "--max" in argv:
        i = argv.index("--max")
        limit = float(argv[i + 1])
        argv = argv[:i] + argv[i + 2:]
    worst = 0.0
    for path in argv:
        width, height, channels, rows = pixels(path)
        counts = Counter()
        for row in rows:
            for x in range(0, width * channels, channels):
                counts[row[x:x + 3]] += 1
        colour, n = counts.most_common(1)[0]
        share = n / (width * height)
        worst = max(worst, share)
        print(f"{path}: {width}x{height}, most common colour #{colour.hex()} covers {100 * share:.1f}%")
    return 1 if worst > limit else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
