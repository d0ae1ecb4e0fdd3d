#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the electromagnets' texture atlases (assets/Resources/Textures/
ElectroMagnet/*.png). The materials sample a small patch of each atlas
(tiling 0.08) and the magnet moves the patch by its on/off texture offsets:

  coil and body (mats 0 and 1)   on: MAGNET_1 (0, 0), MAGNET_2 (0, 0),
                                      MAGNET_3 (0.81, 0.59), MAGNET_4 (0.53, 0.21)
                                 off: (0.99, 0.42); MAGNET_2 off (0.28, 0)
  poles (otherMat)               on: (0, 0)   off: (0.2, 0.2)

The push electromagnet (north poles, shown by PushShow) has two lit looks of
its own: armed, waiting for a pull (coil and body (0.25, 0.7), poles
(0.5, 0.5)), and pushing (coil and body (0.6, 0.85), poles (0.75, 0.75));
its off look is everyone's.

RailBeam.png is the dashed strip RailLink lays on the ground between two
rail magnets holding a character on the line between them; it tiles along v.

(offsets taken modulo 1). Each "on" patch is bright and boldly striped, each
"off" patch dark and plain, so the state reads without colour too. The armed
patch is dim with sparse lines; the pushing patch bright with bold
chevrons.
"""
import os
import struct
import sys
import zlib

SIZE = 256


def png(path, pixels, width=SIZE, height=SIZE, alpha=False):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def inside(u, v, u0, v0, w=0.12):
    """(u, v) in the patch that starts at (u0, v0), with a margin, wrapping."""
    du = (u - u0 + 0.02) % 1.0
    dv = (v - v0 + 0.02) % 1.0
    return du < w and dv < w


def lit(u, v, stripe_axis, pattern):
    """Whether a texel of a lit patch is on a bright line."""
    t = (u if stripe_axis == "u" else v) * SIZE
    if pattern == "sparse":
        return (int(t) // 3) % 3 == 0
    if pattern == "chevron":
        # V shapes that open along the other axis: outward arrows.
        a = (v if stripe_axis == "u" else u) * SIZE
        return (int(t + abs((a % 12) - 6)) // 3) % 2 == 0
    return (int(t) // 4) % 2 == 0


def atlas(base_off, on_looks, off_at, stripe_axis):
    rows = []
    for y in range(SIZE):
        # Texture rows run from v = 1 at the top of the image to v = 0 at the bottom.
        v = 1.0 - (y + 0.5) / SIZE
        row = []
        for x in range(SIZE):
            u = (x + 0.5) / SIZE
            c = (120, 120, 128)
            for look in on_looks:
                (u0, v0), colour = look[0], look[1]
                pattern = look[2] if len(look) > 2 else "stripes"
                if inside(u, v, u0, v0):
                    dark = {"sparse": 0.62, "chevron": 0.6}.get(pattern, 0.45)
                    bright = lit(u, v, stripe_axis, pattern)
                    c = colour if bright else tuple(int(k * dark) for k in colour)
            for (u0, v0) in off_at:
                if inside(u, v, u0, v0):
                    c = base_off
            row += c
        rows.append(row)
    return rows


here = os.path.dirname(os.path.abspath(__file__))
# --assets DIR writes into another asset folder (default: the repository's).
assets = sys.argv[sys.argv.index("--assets") + 1] if "--assets" in sys.argv else os.path.join(here, "..", "..", "assets")
out = os.path.join(assets, "Resources", "Textures", "ElectroMagnet")
os.makedirs(out, exist_ok=True)
os.makedirs(out, exist_ok=True)
ON = [((0.0, 0.0), (255, 214, 90)),     # MAGNET_1 and MAGNET_2: hot yellow
      ((0.81, 0.59), (120, 235, 255)),  # MAGNET_3: electric cyan
      ((0.53, 0.21), (200, 255, 120)),  # MAGNET_4: lime
      ((0.25, 0.70), (215, 200, 215), "sparse"),   # push, armed
      ((0.60, 0.85), (255, 245, 235), "chevron")]  # push, pushing
OFF = [(0.99, 0.42), (0.28, 0.0)]
POLE_ON = [((0.0, 0.0), (255, 250, 235)),
           ((0.5, 0.5), (255, 240, 230), "sparse"),
           ((0.75, 0.75), (255, 250, 240), "chevron")]
png(os.path.join(out, "Coil.png"), atlas((70, 64, 60), ON, OFF, "v"))
png(os.path.join(out, "Body.png"), atlas((92, 92, 100), ON, OFF, "u"))
png(os.path.join(out, "Pole.png"), atlas((150, 154, 162), POLE_ON, [(0.2, 0.2)], "u"))


def rail_beam(width=32, height=64):
    """Soft-edged dashes along v, brightest along the middle of the strip."""
    rows = []
    for y in range(height):
        v = (y + 0.5) / height
        # Two dashes a tile, with soft ends.
        d = (v * 2.0) % 1.0
        dash = max(0.0, min(1.0, (0.7 - abs(d - 0.5) * 2.0) * 4.0))
        row = []
        for x in range(width):
            u = (x + 0.5) / width
            across = max(0.0, 1.0 - abs(u - 0.5) * 2.0)
            core = across ** 2
            a = dash * min(1.0, across * 1.6)
            row += (int(90 + 165 * core), int(200 + 55 * core), int(30 + 205 * core), int(255 * a))
        rows.append(row)
    return rows


png(os.path.join(out, "RailBeam.png"), rail_beam(), 32, 64, alpha=True)
