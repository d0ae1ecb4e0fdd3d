# SPDX-License-Identifier: MIT
"""The interface's one palette, its widget builders and its animation
helpers, shared by the tools that write the interface: art.py (sprites),
screens.py (the screens) and tools/rewardsui/parts.py (the pay-out widgets
the screens nest). A colour, an ease or a widget's JSON form changes here
once for every screen.

Colours are [r, g, b, a] floats 0..1. Templates address sprites as
"Sprites/UI/<Name>" and animator controllers as "Prefabs/UI/Anim/<Name>".
"""
import argparse
import json
import os

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
UI = "Prefabs/UI/"
ANIM = UI + "Anim/"
FONT = "bold"

# ---- the palette -----------------------------------------------------------

NAVY = [0.16, 0.17, 0.35, 1]
INK = [0.20, 0.22, 0.40, 1]
WHITE = [1, 1, 1, 1]
CREAM = [1.0, 0.98, 0.94, 1]
GREEN = [0.30, 0.78, 0.42, 1]
BLUE = [0.27, 0.56, 0.96, 1]
ORANGE = [1.0, 0.62, 0.18, 1]
RED = [0.95, 0.34, 0.38, 1]
PURPLE = [0.47, 0.37, 0.91, 1]
GREY = [0.72, 0.74, 0.80, 1]
SHADE = [0.16, 0.17, 0.35, 0.55]
DIM = [0.06, 0.07, 0.18, 0.62]
CLEAR = [1, 1, 1, 0]
# The blue behind the loading screen and the shop.
SKY = [0.36, 0.40, 0.92, 1]
# The fade between levels (its alpha animated from 0).
FADE = [0.14, 0.15, 0.32, 0]
# The light behind an opening gift box.
RAYS = [1.0, 0.86, 0.4, 0.95]

# The colours drawn into the coloured sprites (art.py): a button's lip, the
# coin, the gift box, the hand and the magnet.
LIP = [0.74, 0.74, 0.78, 1]
GOLD = [1.0, 0.78, 0.18, 1]
GOLD_DEEP = [0.93, 0.55, 0.08, 1]
GOLD_SHINE = [1.0, 0.93, 0.55, 1]
GIFT_RED = [0.96, 0.33, 0.40, 1]
GIFT_LID = [0.86, 0.25, 0.33, 1]
RIBBON = [1.0, 0.82, 0.25, 1]
SKIN = [1.0, 0.86, 0.72, 1]
OUTLINE = [0.17, 0.18, 0.36, 1]
MAGNET_RED = [0.96, 0.33, 0.36, 1]
MAGNET_TIP = [0.92, 0.93, 0.96, 1]


def alpha(c, a):
    return c[:3] + [a]


# ---- widgets ---------------------------------------------------------------

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), amin=None, amax=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin or anchor), "anchorMax": list(amax or anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect(size=(-2 * inset, -2 * inset), amin=(0, 0), amax=(1, 1))


def image(sprite=None, color=WHITE, sliced=False, raycast=False, **extra):
    """An image of Sprites/UI/<sprite>, or of a full path when it has a slash."""
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite if "/" in sprite else "Sprites/UI/" + sprite
    if sliced:
        c["imageType"] = "SLICED"
    c.update(extra)
    return c


def text(value, size, color=WHITE, align="MIDDLE_CENTER"):
    return {"type": "Text", "text": value, "font": FONT, "fontSize": size, "color": color, "alignment": align}


def animator(controller, unscaled=True):
    """controller: its name under Prefabs/UI/Anim/ ("UIWin", "Parts/GiftBox")."""
    return {"type": "Animator", "controller": ANIM + controller, "useUnscaledTime": unscaled}


def node(name, rt, *components, children=(), active=True, position=None):
    n = {"name": name}
    if position is not None:
        n["position"] = list(position)
    n["components"] = [rt] + list(components)
    if not active:
        n["active"] = False
    if children:
        n["children"] = list(children)
    return n


def ref(path):
    return {"ref": path}


# ---- animations ------------------------------------------------------------
# A state's tracks pose objects below the animator by path ("" for its own
# object); a key's ease shapes the segment from it to the next key.

def key(t, value, ease=None):
    k = {"time": t, "value": value if isinstance(value, list) else [value]}
    if ease:
        k["ease"] = ease
    return k


def track(path, prop, *keys):
    return {"path": path, "property": prop, "keys": list(keys)}


def state(name, duration, *tracks, loop=False, events=()):
    """events: (time, operation) pairs, or dicts with "time" and "operation"."""
    s = {"name": name, "duration": duration, "tracks": list(tracks)}
    if loop:
        s["loop"] = True
    if events:
        s["events"] = [e if isinstance(e, dict) else {"time": e[0], "operation": e[1]} for e in events]
    return s


def controller(states, default=None):
    doc = {"asset": "AnimatorController", "states": list(states)}
    if default:
        doc["defaultState"] = default
    return doc


def pop_in(path, t=0.3):
    return track(path, "SCALE", key(0, 0.6, "OUT_BACK"), key(t, 1.0))


def pop_out(path, t=0.25):
    return track(path, "SCALE", key(0, 1.0, "IN_BACK"), key(t, 0.6))


def fade(path, a0, a1, t=0.25):
    return track(path, "ALPHA", key(0, a0, "OUT_QUAD"), key(t, a1))


def slide(path, start, end, t=0.35, ease="OUT_BACK"):
    return track(path, "ANCHORED_POSITION", key(0, list(start), ease), key(t, list(end)))


def arrive(path, pos, t=0.45, drop=80):
    """A panel's entrance: it grows in from half its size, dropping from a
    little above with an ease, overshoots and settles, squashing as it lands
    and bouncing back (scale and position tracks together, ending at rest at
    `pos` by `t`). It moves little, so a button on it stays under a finger
    that presses it as it arrives."""
    x, y = pos
    land = round(t * 0.55, 3)
    rebound = round(t * 0.78, 3)
    return [
        track(path, "ANCHORED_POSITION", key(0, [x, y + drop], "OUT_CUBIC"), key(land, [x, y - 18], "OUT_SINE"),
              key(rebound, [x, y + 8], "IN_OUT_SINE"), key(t, [x, y])),
        track(path, "SCALE", key(0, [0.55, 0.55, 1], "OUT_CUBIC"), key(land, [1.08, 0.92, 1], "OUT_SINE"),
              key(rebound, [0.97, 1.03, 1], "IN_OUT_SINE"), key(t, [1, 1, 1])),
    ]


def pop(path, at, t=0.3, start=0.0):
    """A widget that pops up after the panel has landed: held at `start`
    scale until `at`, then out to 1 with an overshoot."""
    keys = [key(0, start)] if at > 0 else []
    keys += [key(at, start, "OUT_BACK"), key(round(at + t, 3), 1.0)]
    return track(path, "SCALE", *keys)


def shake(path, start, end, turns=4, degrees=9.0):
    """A rattle about z between two times: `turns` swings each way, dying down."""
    keys = [key(start, 0, "IN_OUT_SINE")]
    step = (end - start) / (2 * turns)
    for i in range(2 * turns):
        fall = 1.0 - i / (2 * turns)
        keys.append(key(round(start + step * (i + 1), 3), round(degrees * fall * (1 if i % 2 == 0 else -1), 2),
                        "IN_OUT_SINE"))
    keys.append(key(round(end + step, 3), 0))
    return track(path, "ROTATION", *keys)


# ---- output ----------------------------------------------------------------

def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(json.dumps(doc, indent=2) + "\n")


def assets_folder(description, argv=None):
    """The asset folder a tool writes into: --assets DIR (or a bare DIR), by
    default the repository's assets/."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("folder", nargs="?", help=argparse.SUPPRESS)
    parser.add_argument("--assets", help="the asset folder to write into (default: the repository's assets/)")
    args = parser.parse_args(argv)
    return os.path.abspath(args.assets or args.folder or os.path.join(REPO, "assets"))
