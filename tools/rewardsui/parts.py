#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the pay-out and shop widgets the reward screens and the shop nest:

  Prefabs/UI/Parts/WinCoins     the win screen's coin holder: a big coin that
                                bursts into ten, which fly to the counter
  Prefabs/UI/Parts/RewardCoins  the mystery box's ten coins
  Prefabs/UI/Parts/GiftBox      the mystery box, with its burst of light
  Prefabs/UI/ShopButton         one cell of the skin shop

and their animator controllers under Prefabs/UI/Anim/Parts/. The
animations call the game's operations at their moments: "CoinHolder" ends
in TweenCoin, "CoinHolder1" in TweenCoin1, "EnterCoin" in ClaimReward, and
"OpenBox" calls OnActive, then CallCoins once the lid is off.

    tools/rewardsui/parts.py [ASSETS_DIR]
"""
import json
import math
import os
import sys

UI = "Prefabs/UI/"
ANIM = UI + "Anim/Parts/"
WHITE = [1, 1, 1, 1]
CLEAR = [1, 1, 1, 0]
CREAM = [1.0, 0.98, 0.94, 1]
ORANGE = [1.0, 0.62, 0.18, 1]
GREEN = [0.30, 0.78, 0.42, 1]
NAVY = [0.16, 0.17, 0.35, 1]
COINS = 10


def rect(pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(sprite, color=WHITE, raycast=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = "Sprites/UI/" + sprite
    return c


def node(name, rt, *components, children=(), active=True, position=None):
    n = {"name": name}
    if position is not None:
        n["position"] = list(position)
    if not active:
        n["active"] = False
    n["components"] = [rt] + list(components)
    if children:
        n["children"] = list(children)
    return n


def animator(controller, unscaled=False):
    return {"type": "Animator", "controller": ANIM + controller, "useUnscaledTime": unscaled}


def key(t, value, ease=None):
    k = {"time": t, "value": value if isinstance(value, list) else [value]}
    if ease:
        k["ease"] = ease
    return k


def track(path, prop, *keys):
    return {"path": path, "property": prop, "keys": list(keys)}


def state(name, duration, tracks, loop=False, events=()):
    s = {"name": name, "duration": duration, "tracks": tracks}
    if loop:
        s["loop"] = True
    if events:
        s["events"] = [{"time": t, "operation": op} for t, op in events]
    return s


def controller(name, default, states):
    return name, {"asset": "AnimatorController", "defaultState": default, "states": states}


def coin_nodes():
    return [node("Coin%d" % i, rect((0, 0), (96, 96)), image("Coin"), active=False, position=(0, 0, 0))
            for i in range(COINS)]


def ring(i, radius, start=90.0):
    a = math.radians(start + 360.0 * i / COINS)
    return [round(radius * math.cos(a), 1), round(radius * math.sin(a), 1), 0]


def burst(duration, radius, event, events_at, spin=0.0):
    """The ten coins pop out of the centre onto a ring, a little one after another."""
    tracks = []
    for i in range(COINS):
        p = "Coin%d" % i
        delay = 0.02 * i
        tracks.append(track(p, "ACTIVE", key(0, 1)))
        tracks.append(track(p, "LOCAL_POSITION", key(0, [0, 0, 0]), key(delay, [0, 0, 0], "OUT_BACK"),
                            key(min(duration, delay + 0.3), ring(i, radius, 90 + spin))))
        tracks.append(track(p, "SCALE", key(0, 0.2), key(delay, 0.2, "OUT_BACK"), key(min(duration, delay + 0.3), 1.0)))
    return tracks, [(events_at, event)]


def win_coins():
    tracks, events = burst(0.45, 170, "TweenCoin", 0.45)
    tracks.append(track("Face", "SCALE", key(0, 1.0, "OUT_QUAD"), key(0.12, 1.3, "IN_BACK"), key(0.3, 0.0)))
    ctl = controller("WinCoins", "Idle", [
        state("Idle", 1.2, [track("Face", "SCALE", key(0, 1.0, "IN_OUT_SINE"), key(0.6, 1.08, "IN_OUT_SINE"),
                                  key(1.2, 1.0))], loop=True),
        state("CoinHolder", 0.45, tracks, events=events),
    ])
    tpl = node("WinCoins", rect((0, 0), (170, 170)),
               {"type": "CoinParticle", "coin": [{"ref": "Coin%d" % i} for i in range(COINS)], "anim": {"ref": "."}},
               animator("WinCoins"),
               children=[node("Face", rect((0, 0), (170, 170)), image("Coin"))] + coin_nodes())
    return tpl, [ctl]


def reward_coins():
    plain, plain_events = burst(0.45, 190, "TweenCoin1", 0.45)
    enter, _ = burst(0.5, 200, "ClaimReward", 0.9, spin=18)
    # After the burst the advert claim's coins sway once before they are paid.
    for i in range(COINS):
        enter.append(track("Coin%d" % i, "ROTATION", key(0.5, -12, "IN_OUT_SINE"), key(0.7, 12, "IN_OUT_SINE"),
                           key(0.9, 0)))
    ctl = controller("RewardCoins", "", [
        state("EnterCoin", 0.9, enter, events=[(0.9, "ClaimReward")]),
        state("CoinHolder1", 0.45, plain, events=plain_events),
    ])
    tpl = node("RewardCoins", rect((0, 0), (200, 200)),
               {"type": "CoinParticle", "coin": [{"ref": "Coin%d" % i} for i in range(COINS)], "anim": {"ref": "."}},
               animator("RewardCoins"),
               children=coin_nodes())
    return tpl, [ctl]


def gift_box():
    ctl = controller("GiftBox", "Idle", [
        state("Idle", 1.4, [track("", "SCALE", key(0, 1.0)),
                            track("", "ROTATION", key(0, -5, "IN_OUT_SINE"), key(0.7, 5, "IN_OUT_SINE"), key(1.4, -5))], loop=True),
        state("OpenBox", 0.75, [
            track("", "ROTATION", key(0, 0)),
            track("", "SCALE", key(0, 1.0, "OUT_QUAD"), key(0.15, 0.85, "OUT_BACK"), key(0.35, 1.2),
                  key(0.6, 1.2, "IN_BACK"), key(0.75, 0.0)),
        ], events=[(0.15, "OnActive"), (0.45, "CallCoins")]),
    ])
    rays = controller("GiftBurst", "Spin", [
        state("Spin", 2.0, [track("", "ROTATION", key(0, 0), key(2.0, 180)),
                            track("", "SCALE", key(0, 0.6, "OUT_BACK"), key(0.3, 1.15, "IN_OUT_SINE"),
                                  key(1.0, 1.0, "IN_OUT_SINE"), key(2.0, 1.15))], loop=True),
    ])
    tpl = node("GiftBox", rect((0, 0), (330, 330)),
               {"type": "BoxParticle", "particleEffect": {"ref": "Burst"}}, animator("GiftBox"),
               children=[
                   node("Burst", rect((0, 0), (760, 760)), {"type": "Image", "color": [1.0, 0.86, 0.4, 0.95],
                                                            "raycastTarget": False, "sprite": "Sprites/VFX/Rays"},
                        animator("GiftBurst"),
                        active=False),
                   node("Box", rect((0, 0), (330, 330)), image("Gift")),
               ])
    return tpl, [ctl, rays]


def shop_button():
    tpl = node("ShopButton", rect((0, 0), (200, 200)), image("Square", CLEAR, raycast=True), {"type": "Button"},
               {"type": "UISkinButton", "imageSkin": {"ref": "Icon"}, "borderSkin": {"ref": "Border"},
                "equippedSkin": {"ref": "Equipped"}, "lockedSkin": {"ref": "Locked"}, "buttonSkin": {"ref": "."}},
               children=[
                   node("Border", rect((0, 0), (220, 220)), image("Panel", ORANGE), active=False),
                   node("Background", rect((0, 0), (196, 196)), image("Panel", CREAM)),
                   node("Icon", rect((0, 4), (180, 180)), image(None, WHITE)),
                   node("Locked", rect((0, 0), (196, 196)), image("Panel", [0.16, 0.17, 0.35, 0.3]), active=False,
                        children=[node("Lock", rect((52, -52), (70, 70)), image("IconLock", WHITE))]),
                   node("Equipped", rect((66, 66), (70, 70)), image("Disc", GREEN), active=False,
                        children=[node("Check", rect((0, 0), (44, 44)), image("IconCheck", WHITE))]),
               ])
    return tpl, []


def write(root, path, doc):
    full = os.path.join(root, "Resources", path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    for path, make in [(UI + "Parts/WinCoins", win_coins), (UI + "Parts/RewardCoins", reward_coins),
                       (UI + "Parts/GiftBox", gift_box), (UI + "ShopButton", shop_button)]:
        tpl, controllers = make()
        write(root, path, tpl)
        for name, doc in controllers:
            write(root, ANIM + name, doc)
    print("rewardsui: wrote the coin holders, the gift box and the shop cell")


if __name__ == "__main__":
    main()
