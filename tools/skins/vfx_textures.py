#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the particle pictures of the game's effects into
assets/Resources/Textures/VFX/: a five-pointed star, a soft ring, a spark
streak, the rays behind an opening gift box and the "+10" a picked-up coin shows. White with soft alpha, so each
effect tints them with its own colours. Standard library only.

    tools/skins/vfx_textures.py [[--assets] ASSETS_DIR]
"""
import math
import os
import struct
import sys
import zlib


def write_png(path, size, pixels):
    w, h = size
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def render(size, coverage, samples=4):
    """coverage(x, y) -> (alpha 0..1, brightness 0..1) at a point in [-1, 1]^2."""
    w, h = size
    out = []
    for py in range(h):
        for px in range(w):
            a = b = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    x = ((px + (sx + 0.5) / samples) / w) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / samples) / h) * 2
                    ca, cb = coverage(x * w / max(w, h), y * h / max(w, h))
                    a += ca
                    b += ca * cb
            n = samples * samples
            v = int(255 * b / a) if a > 0 else 0
            a /= n
            out += [v, v, v, int(255 * min(1.0, a))]
    return out


def star(x, y):
    r = math.hypot(x, y)
    ang = math.atan2(x, y)
    k = (ang % (2 * math.pi / 5)) / (2 * math.pi / 5)
    # Radius of the star outline at this angle: points at 0.95, valleys at 0.42.
    edge = 0.42 + (0.95 - 0.42) * abs(1 - 2 * k) ** 1.6
    inside = 1.0 if r < edge * 0.94 else max(0.0, 1 - (r - edge * 0.94) / 0.05)
    glow = max(0.0, 1 - r) ** 2 * 0.35
    return (min(1.0, inside + glow), 1.0)


def ring(x, y):
    r = math.hypot(x, y)
    d = abs(r - 0.78)
    a = max(0.0, 1 - d / 0.14) ** 1.5
    return (a, 1.0)


def rays(x, y):
    # Twelve soft rays around a bright centre, fading to nothing at the edge.
    r = math.hypot(x, y)
    if r >= 1.0:
        return (0.0, 1.0)
    ang = math.atan2(y, x)
    ray = (0.5 + 0.5 * math.cos(ang * 12)) ** 3
    fall = (1 - r) ** 1.4
    core = max(0.0, 1 - r / 0.45) ** 2
    return (min(1.0, 0.85 * ray * fall + core), 1.0)


def spark(x, y):
    # A streak along y, bright in the middle.
    a = max(0.0, 1 - abs(x) / 0.22) ** 2 * max(0.0, 1 - abs(y) / 0.98) ** 0.7
    return (a, 1.0)


# A 5x7 pixel font for the coin's "+10", drawn with a dark outline.
GLYPHS = {
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "1": ["00100", "01100", "10100", "00100", "00100", "00100", "11111"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
}


def plus_ten():
    text = "+10"
    cell = 10  # pixels per font pixel
    gap = 1
    cols = len(text) * (5 + gap) - gap + 4
    # Square, as particles are drawn: the text sits in the middle rows.
    rows = cols
    top = (rows - 7) // 2
    w, h = cols * cell, rows * cell
    fill = [[0] * cols for _ in range(rows)]
    for i, ch in enumerate(text):
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(line):
                if bit == "1":
                    fill[gy + top][i * (5 + gap) + gx + 2] = 1
    def at(cx, cy, grid):
        return 0 <= cy < rows and 0 <= cx < cols and grid[cy][cx]
    pixels = []
    for py in range(h):
        for px in range(w):
            fx, fy = px / cell, py / cell
            cx, cy = int(fx), int(fy)
            # Distance to the nearest filled font pixel, in font pixels.
            best = 9.0
            for oy in range(-2, 3):
                for ox in range(-2, 3):
                    if at(cx + ox, cy + oy, fill):
                        dx = max(cx + ox - fx, 0, fx - (cx + ox + 1))
                        dy = max(cy + oy - fy, 0, fy - (cy + oy + 1))
                        best = min(best, math.hypot(dx, dy))
            if best <= 0.0:
                pixels += [255, 255, 255, 255]
            elif best < 0.9:
                # Outline: dark, so the effect's tint keeps the letters readable on any ground.
                a = 255 if best < 0.75 else int(255 * (0.9 - best) / 0.15)
                pixels += [60, 40, 10, a]
            else:
                pixels += [0, 0, 0, 0]
    return (w, h), pixels


def main():
    args = [a for a in sys.argv[1:] if a != "--assets"]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    folder = os.path.join(root, "Resources", "Textures", "VFX")
    write_png(os.path.join(folder, "Star.png"), (64, 64), render((64, 64), star))
    write_png(os.path.join(folder, "Ring.png"), (64, 64), render((64, 64), ring))
    write_png(os.path.join(folder, "Spark.png"), (32, 64), render((32, 64), spark))
    write_png(os.path.join(folder, "Rays.png"), (128, 128), render((128, 128), rays, samples=3))
    size, pixels = plus_ten()
    write_png(os.path.join(folder, "PlusTen.png"), size, pixels)
    print("vfx_textures: wrote Star, Ring, Spark and PlusTen under", folder)


if __name__ == "__main__":
    main()
