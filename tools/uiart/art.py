#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the interface's sprites (panels, buttons and icons) as PNG files.

Every shape is a signed distance field rendered with a one-pixel soft edge,
so outlines stay smooth at any size the canvas scales them to. Shapes are
white (the widgets tint them) unless they carry their own colours (coin,
hand, gift), taken from the interface's palette (uikit.py). Run from the
repository root:

    python3 tools/uiart/art.py [--assets DIR]

Writes <assets>/Resources/Textures/UI/<Name>.png and, for each, a sprite
asset <assets>/Resources/Sprites/UI/<Name>.json (assets/ unless --assets).
"""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uikit  # noqa: E402

TEX_DIR = SPRITE_DIR = None  # set by main() for the asset folder being written


def write_png(path, width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a) floats 0..1."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, int(round(c * 255)))) for c in (r, g, b, a))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Signed distances in pixels; negative inside. Coordinates: x right, y up,
# origin at the image centre.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, r=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py = x - ax, y - ay
        vx, vy = bx - ax, by - ay
        h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * h, py - vy * h) - r
    return d


def arc(cx, cy, radius, thickness, start_deg, end_deg):
    """A ring sector with round ends, angles counter-clockwise from +x."""
    a0, a1 = math.radians(start_deg), math.radians(end_deg)

    def d(x, y):
        ang = math.atan2(y - cy, x - cx)
        rel = (ang - a0) % (2 * math.pi)
        if rel <= (a1 - a0) % (2 * math.pi) or (a1 - a0) >= 2 * math.pi:
            return abs(math.hypot(x - cx, y - cy) - radius) - thickness
        ends = [(cx + radius * math.cos(a), cy + radius * math.sin(a)) for a in (a0, a1)]
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - thickness
    return d


def polygon(points):
    def d(x, y):
        n = len(points)
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy = bx - ax, by - ay
            px, py = x - ax, y - ay
            h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * h, py - vy * h))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def star(cx, cy, outer, inner, points, turn_deg=0.0):
    corners = []
    for k in range(2 * points):
        a = math.radians(turn_deg + 180.0 * k / points)
        r = outer if k % 2 == 0 else inner
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(corners)


def turned_box(cx, cy, hw, hh, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return polygon([(cx + c * x - s * y, cy + s * x + c * y) for x, y in ((-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh))])


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(a, *cuts):
    return lambda x, y: max(a(x, y), *(-c(x, y) for c in cuts))


def coverage(dist):
    return max(0.0, min(1.0, 0.5 - dist))


def render(size, layers):
    """layers: list of (shape, colour) drawn in order over transparency."""
    w, h = size if isinstance(size, tuple) else (size, size)
    rows = []
    for j in range(h):
        y = h / 2 - j - 0.5
        row = []
        for i in range(w):
            x = i + 0.5 - w / 2
            r = g = b = a = 0.0
            for shape, colour in layers:
                c = coverage(shape(x, y)) * (colour[3] if len(colour) > 3 else 1.0)
                if c <= 0:
                    continue
                na = c + a * (1 - c)
                r = (colour[0] * c + r * a * (1 - c)) / na
                g = (colour[1] * c + g * a * (1 - c)) / na
                b = (colour[2] * c + b * a * (1 - c)) / na
                a = na
            row.append((r, g, b, a))
        rows.append(row)
    return w, h, rows


def rgb(colour):
    return tuple(colour[:3])


WHITE = rgb(uikit.WHITE)
LIP = rgb(uikit.LIP)


def save(name, size, layers, border=(0, 0, 0, 0)):
    w, h, rows = render(size, layers)
    write_png(os.path.join(TEX_DIR, name + ".png"), w, h, rows)
    with open(os.path.join(SPRITE_DIR, name + ".json"), "w") as f:
        json.dump({"asset": "Sprite", "texture": "Textures/UI/" + name, "border": list(border)}, f, indent=2)
        f.write("\n")


def main():
    global TEX_DIR, SPRITE_DIR
    root = os.path.join(uikit.assets_folder("Draws the interface's sprites."), "Resources")
    TEX_DIR = os.path.join(root, "Textures", "UI")
    SPRITE_DIR = os.path.join(root, "Sprites", "UI")
    os.makedirs(TEX_DIR, exist_ok=True)
    os.makedirs(SPRITE_DIR, exist_ok=True)

    # Panels and buttons (sliced). The button has a darker lip below its face.
    save("Panel", 128, [(box(0, 0, 62, 62, 44), WHITE)], (48, 48, 48, 48))
    save("Button", 128, [(box(0, -2, 62, 60, 42), LIP), (box(0, 6, 62, 56, 42), WHITE)], (48, 52, 48, 48))
    save("Pill", 128, [(circle(0, 0, 62), WHITE)], (64, 64, 64, 64))
    save("Round", 160, [(circle(0, -5, 74), LIP), (circle(0, 4, 74), WHITE)])
    save("Disc", 128, [(circle(0, 0, 62), WHITE)])
    save("Square", 16, [(box(0, 0, 8, 8), WHITE)])
    # A thin ring filling the square: the portal's ring on the shutdown
    # button and the ring a shutdown's wave opens where it lands.
    save("Ring", 128, [(lambda x, y: abs(math.hypot(x, y) - 55) - 6, WHITE)])
    # A soft round glow for spotlights and shadows.
    glow = lambda x, y: math.hypot(x, y) / 32 - 0.5
    save("Glow", 64, [(glow, (1, 1, 1, 1))])
    # The tutorial dimmer's hole: solid outside a circle that fills the
    # square, clear inside, with a soft edge; tinted with the dimmer's colour.
    save("Spotlight", 128, [(lambda x, y: (56 - math.hypot(x, y)) / 5, WHITE)])
    # The keyboard focus ring: a stroke round a square of corner radius 64,
    # 16 px in from the edge, with a soft glow either side; sliced at half its
    # size, so it stretches to any rectangle and keeps its corners round.
    ring = lambda x, y: abs(circle(0, 0, 64)(x, y))
    ring_glow = lambda x, y: 0.5 - math.exp(-((ring(x, y) / 8.0) ** 2))
    save("FocusRing", 160, [(ring_glow, (1, 1, 1, 0.55)), (lambda x, y: ring(x, y) - 5, WHITE)], (80, 80, 80, 80))

    # Icons, white on transparent, 128 px.
    s = 128
    save("IconPause", s, [(union(box(-20, 0, 11, 38, 6), box(20, 0, 11, 38, 6)), WHITE)])
    save("IconPlay", s, [(polygon([(-26, 40), (-26, -40), (42, 0)]), WHITE)])
    save("IconRetry", s, [(union(arc(0, 0, 36, 9, 100, 400), polygon([(10, 58), (10, 14), (-26, 36)])), WHITE)])
    save("IconPower", s, [(union(arc(0, -4, 38, 9, 125, 415), segment(0, 8, 0, 46, 9)), WHITE)])
    speaker = union(box(-30, 0, 12, 16, 3), polygon([(-24, 16), (4, 40), (4, -40), (-24, -16)]))
    save("IconSound", s, [(union(speaker, arc(6, 0, 22, 6, -45, 45), arc(6, 0, 40, 6, -45, 45)), WHITE)])
    save("IconSoundOff", s, [(union(speaker, segment(20, 22, 48, -22, 6), segment(20, -22, 48, 22, 6)), WHITE)])
    note = union(circle(-18, -30, 16), segment(-4, -30, -4, 40, 6), segment(-4, 40, 32, 28, 6),
                 segment(32, 28, 32, -18, 6), circle(18, -18, 16))
    save("IconMusic", s, [(note, WHITE)])
    phone = subtract(box(0, 0, 22, 40, 8), box(0, 2, 14, 28, 3))
    waves = union(segment(-38, -16, -38, 16, 5), segment(38, -16, 38, 16, 5), segment(-52, -10, -52, 10, 5),
                  segment(52, -10, 52, 10, 5))
    save("IconVibrate", s, [(union(phone, circle(0, -33, 4), waves), WHITE)])
    teeth = [box(0, 0, 9, 48, 3)]

    def rotated(shape, deg):
        a = math.radians(deg)
        c, si = math.cos(a), math.sin(a)
        return lambda x, y: shape(c * x + si * y, -si * x + c * y)

    gear = union(circle(0, 0, 36), *[rotated(teeth[0], k * 45) for k in range(4)])
    save("IconSettings", s, [(subtract(gear, circle(0, 0, 15)), WHITE)])
    bag = union(box(0, -12, 40, 34, 10), arc(0, 22, 20, 6, 0, 180))
    save("IconShop", s, [(subtract(bag, circle(-16, 8, 5), circle(16, 8, 5)), WHITE)])
    house = union(polygon([(-50, 6), (0, 48), (50, 6)]), box(0, -20, 34, 30, 4))
    save("IconHome", s, [(subtract(house, box(0, -30, 10, 20, 3)), WHITE)])
    save("IconClock", s, [(union(subtract(circle(0, 0, 44), circle(0, 0, 34)), segment(0, 0, 0, 22, 5),
                                 segment(0, 0, 16, -8, 5)), WHITE)])
    # A round bomb with a lit fuse; the cut-out shine makes it a ball.
    bomb = union(circle(-10, -14, 40), turned_box(16, 14, 13, 10, -45),
                 segment(20, 20, 28, 33, 4.5), segment(28, 33, 37, 38, 4.5), star(43, 42, 14, 5.5, 8, 22.5))
    save("IconBomb", s, [(subtract(bomb, arc(-10, -14, 27, 5, 115, 165)), WHITE)])
    save("IconCheck", s, [(union(segment(-34, 2, -10, -24, 10), segment(-10, -24, 36, 26, 10)), WHITE)])
    save("IconCross", s, [(union(segment(-28, -28, 28, 28, 10), segment(-28, 28, 28, -28, 10)), WHITE)])
    save("IconLock", s, [(union(subtract(box(0, -16, 34, 28, 8), circle(0, -14, 7)),
                                arc(0, 14, 22, 7, 0, 180)), WHITE)])

    # Coloured pictures.
    gold, deep, shine = rgb(uikit.GOLD), rgb(uikit.GOLD_DEEP), rgb(uikit.GOLD_SHINE)
    save("Coin", s, [(circle(0, -3, 58), deep), (circle(0, 2, 58), gold),
                     (subtract(circle(0, 2, 42), circle(0, 2, 34)), deep),
                     (box(0, 2, 7, 20, 4), deep), (arc(0, 2, 50, 4, 110, 160), shine)])
    red, lid, ribbon = rgb(uikit.GIFT_RED), rgb(uikit.GIFT_LID), rgb(uikit.RIBBON)
    body = [(box(0, -18, 46, 38, 8), red)]
    cover = [(box(0, 22, 54, 14, 6), lid)]
    bow = [(circle(-16, 44, 13), ribbon), (circle(16, 44, 13), ribbon)]
    save("Gift", s, body + cover + [(box(0, -10, 9, 46), ribbon)] + bow)
    # The mystery box in two pieces that overlay each other exactly, so its
    # lid can pop off: the box with its ribbon (and the box's dark inside
    # showing at its mouth), and the lid with its ribbon and bow.
    inside = (box(0, 14, 42, 6, 4), rgb(uikit.OUTLINE))
    save("GiftBase", s, body + [inside, (box(0, -18, 9, 38), ribbon)])
    save("GiftLid", s, cover + [(box(0, 22, 9, 14), ribbon)] + bow)
    skin, outline = rgb(uikit.SKIN), rgb(uikit.OUTLINE)
    finger = segment(0, 10, 0, 54, 13)
    palm = union(box(4, -22, 30, 32, 14), segment(24, -4, 24, 14, 11), segment(40, -8, 40, 8, 10))
    hand = union(finger, palm, segment(-22, -18, -34, 6, 10))
    save("Hand", s, [(lambda x, y: hand(x, y) - 5, outline), (hand, skin)])
    magnet_body = arc(0, 8, 36, 15, 180, 360)
    magnet = union(magnet_body, box(-36, 26, 15, 18, 2), box(36, 26, 15, 18, 2))
    tip = rgb(uikit.MAGNET_TIP)
    save("Magnet", s, [(magnet, rgb(uikit.MAGNET_RED)), (box(-36, 36, 15, 8, 2), tip), (box(36, 36, 15, 8, 2), tip)])


if __name__ == "__main__":
    main()
