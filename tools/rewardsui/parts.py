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

    tools/rewardsui/parts.py [--assets DIR]

The palette, the widget builders and the animation helpers are
tools/uiart/uikit.py's, shared with the screens.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "uiart"))
from uikit import (ANIM, CLEAR, CREAM, GREEN, NAVY, ORANGE, RAYS, UI, WHITE, alpha, animator as ui_animator,  # noqa: E402
                   assets_folder, controller as controller_doc, image, key, node, rect, ref, state, text, track, write)

COINS = 10


def animator(name, unscaled=False):
    return ui_animator("Parts/" + name, unscaled)


def controller(name, default, states):
    return name, controller_doc(states, default)


def coin_nodes():
    return [node("Coin%d" % i, rect((0, 0), (96, 96)), image("Coin"), active=False, position=(0, 0, 0))
            for i in range(COINS)]


def ring(i, radius, start=90.0, flat=1.0, centre=(0, 0)):
    """Coin i's place on a ring round `centre`, squeezed to `flat` of its
    height (an ellipse), the first coin at `start` degrees."""
    a = math.radians(start + 360.0 * i / COINS)
    return [round(centre[0] + radius * math.cos(a), 1), round(centre[1] + radius * flat * math.sin(a), 1), 0]


def burst(duration, radius, event, events_at, spin=0.0, flat=1.0, size=1.0, origin=(0, 0), prefix=""):
    """The ten coins (at `prefix`Coin0..9) pop out of `origin` onto a ring, a
    little one after another."""
    tracks = []
    start = [origin[0], origin[1], 0]
    for i in range(COINS):
        p = prefix + "Coin%d" % i
        delay = 0.02 * i
        tracks.append(track(p, "ACTIVE", key(0, 1)))
        tracks.append(track(p, "LOCAL_POSITION", key(0, start), key(delay, start, "OUT_BACK"),
                            key(min(duration, delay + 0.3), ring(i, radius, 90 + spin, flat))))
        tracks.append(track(p, "SCALE", key(0, 0.2), key(delay, 0.2, "OUT_BACK"),
                            key(min(duration, delay + 0.3), size)))
    return tracks, [(events_at, event)]


# The win holder's row: its big coin left of centre, the earned amount
# counting up on its right (the screen's CoinCountUp writes it).
FACE = (-95, 0)
COUNT = (95, 0)


def win_coins():
    # The coins burst out of the big coin onto a wide, flat ring round the
    # row: it stays clear of the label above the holder and of the claim
    # button below it. The count fades as they leave.
    tracks, events = burst(0.45, 300, "TweenCoin", 0.45, flat=0.2, size=0.8, origin=FACE)
    tracks.append(track("Face", "SCALE", key(0, 1.0, "OUT_QUAD"), key(0.12, 1.3, "IN_BACK"), key(0.3, 0.0)))
    tracks.append(track("Count", "ALPHA", key(0, 1.0, "IN_QUAD"), key(0.3, 0.0)))
    ctl = controller("WinCoins", "Idle", [
        state("Idle", 1.2, track("Face", "SCALE", key(0, 1.0, "IN_OUT_SINE"), key(0.6, 1.08, "IN_OUT_SINE"),
                                key(1.2, 1.0)), track("Count", "ALPHA", key(0, 1.0)), loop=True),
        state("CoinHolder", 0.45, *tracks, events=events),
    ])
    tpl = node("WinCoins", rect((0, 0), (170, 170)),
               {"type": "CoinParticle", "coin": [ref("Coin%d" % i) for i in range(COINS)], "anim": ref(".")},
               animator("WinCoins"),
               children=[node("Face", rect(FACE, (150, 150)), image("Coin")),
                         node("Count", rect(COUNT, (220, 120)), text("+10", 96, ORANGE, "MIDDLE_LEFT"))]
               + coin_nodes())
    return tpl, [ctl]


# Where the coins leave the gift box: its mouth, under the lid.
BOX_MOUTH = (0, 40)
# The advert claim's coin entry: they fly to the counter from FLY_AT and are
# paid (ClaimReward) at its end.
FLY_AT = 0.8
ENTER_END = 1.1


def reward_coins():
    # The coins sit under one node, "Flock", which the advert claim's entry
    # flies to the coin counter (CoinFlock); each coin's own place is its
    # place in the ring round the flock's centre.
    flock = "Flock/"
    # Rings a little flatter than round, clear of the time label above.
    plain, plain_events = burst(0.45, 190, "TweenCoin1", 0.45, flat=0.8, prefix=flock)
    # The advert claim's coins burst out of the opened box like a fountain,
    # up out of its mouth onto a ring, sway once, then fly to the counter
    # together, closing in as they go; the screen pays them as they arrive.
    enter, _ = burst(0.5, 210, "ClaimReward", ENTER_END, spin=18, flat=0.75, origin=BOX_MOUTH, prefix=flock)
    for i in range(COINS):
        enter.append(track(flock + "Coin%d" % i, "ROTATION", key(0.5, -12, "IN_OUT_SINE"),
                           key(0.65, 12, "IN_OUT_SINE"), key(0.8, 0)))
    ctl = controller("RewardCoins", "", [
        state("EnterCoin", ENTER_END, *enter, events=[(FLY_AT, "FlyToCounter"), (ENTER_END, "ClaimReward")]),
        state("CoinHolder1", 0.45, *plain, events=plain_events),
    ])
    tpl = node("RewardCoins", rect((0, 0), (200, 200)),
               {"type": "CoinParticle", "coin": [ref(flock + "Coin%d" % i) for i in range(COINS)], "anim": ref(".")},
               {"type": "CoinFlock", "flock": ref("Flock")},
               animator("RewardCoins"),
               children=[node("Flock", rect((0, 0), (200, 200)), children=coin_nodes())])
    return tpl, [ctl]


# The moments of the box's opening, in seconds from "OpenBox".
SHAKE_END = 0.5    # the box rattles, harder and harder, squashing down
LID_POP = 0.5      # the lid flies off and the light bursts out (OnActive)
COINS_OUT = 0.62   # the coins burst out of its mouth (CallCoins)
OPEN_END = 1.1


def gift_box():
    rattle = []
    # Rattles that grow (unlike a dying shake): the box is about to burst.
    for i in range(8):
        t = round(0.05 + i * (SHAKE_END - 0.05) / 8, 3)
        rattle.append(key(t, round((3 + i * 1.2) * (1 if i % 2 == 0 else -1), 2), "IN_OUT_SINE"))
    box = [
        track("", "ROTATION", key(0, 0)),
        track("", "SCALE", key(0, 1.0)),
        track("Box", "ROTATION", key(0, 0, "IN_OUT_SINE"), *rattle, key(SHAKE_END, 0)),
        # Anticipation: it squats while rattling, springs up as the lid goes,
        # and settles open.
        track("Box", "SCALE", key(0, [1, 1, 1], "IN_OUT_SINE"), key(SHAKE_END - 0.05, [1.12, 0.86, 1], "OUT_BACK"),
              key(LID_POP + 0.12, [0.92, 1.1, 1], "IN_OUT_SINE"), key(LID_POP + 0.3, [1, 1, 1])),
        # The lid flies up and aside, fading before it reaches the header.
        track("Box/Lid", "ANCHORED_POSITION", key(0, [0, 0]), key(LID_POP, [0, 0], "OUT_CUBIC"),
              key(LID_POP + 0.3, [60, 170], "IN_QUAD"), key(OPEN_END, [130, 230])),
        track("Box/Lid", "ROTATION", key(0, 0), key(LID_POP, 0, "OUT_CUBIC"), key(OPEN_END, -40)),
        track("Box/Lid", "ALPHA", key(0, 1), key(LID_POP + 0.12, 1, "IN_QUAD"), key(LID_POP + 0.45, 0)),
    ]
    ctl = controller("GiftBox", "Idle", [
        state("Idle", 1.4, track("", "SCALE", key(0, 1.0)),
              track("", "ROTATION", key(0, -5, "IN_OUT_SINE"), key(0.7, 5, "IN_OUT_SINE"), key(1.4, -5)),
              track("Box", "ROTATION", key(0, 0)), track("Box", "SCALE", key(0, 1.0)),
              track("Box/Lid", "ANCHORED_POSITION", key(0, [0, 0])), track("Box/Lid", "ROTATION", key(0, 0)),
              track("Box/Lid", "ALPHA", key(0, 1)), loop=True),
        state("OpenBox", OPEN_END, *box, events=[(LID_POP, "OnActive"), (COINS_OUT, "CallCoins")]),
    ])
    rays = controller("GiftBurst", "Spin", [
        state("Spin", 2.0, track("", "ROTATION", key(0, 0), key(2.0, 180)),
              track("", "SCALE", key(0, 0.6, "OUT_BACK"), key(0.3, 1.15, "IN_OUT_SINE"),
                    key(1.0, 1.0, "IN_OUT_SINE"), key(2.0, 1.15)), loop=True),
    ])
    tpl = node("GiftBox", rect((0, 0), (330, 330)),
               {"type": "BoxParticle", "particleEffect": ref("Burst")}, animator("GiftBox"),
               children=[
                   node("Burst", rect((0, 0), (760, 760)), image("Sprites/VFX/Rays", RAYS), animator("GiftBurst"),
                        active=False),
                   # The box and its lid are drawn to overlay each other exactly.
                   node("Box", rect((0, 0), (330, 330)), image("GiftBase"), children=[
                       node("Lid", rect((0, 0), (330, 330)), image("GiftLid"))]),
               ])
    return tpl, [ctl, rays]


def shop_button():
    tpl = node("ShopButton", rect((0, 0), (200, 200)), image("Square", CLEAR, raycast=True), {"type": "Button"},
               {"type": "UISkinButton", "imageSkin": ref("Icon"), "borderSkin": ref("Border"),
                "equippedSkin": ref("Equipped"), "lockedSkin": ref("Locked"), "buttonSkin": ref(".")},
               children=[
                   node("Border", rect((0, 0), (220, 220)), image("Panel", ORANGE), active=False),
                   node("Background", rect((0, 0), (196, 196)), image("Panel", CREAM)),
                   node("Icon", rect((0, 4), (180, 180)), image(None, WHITE)),
                   node("Locked", rect((0, 0), (196, 196)), image("Panel", alpha(NAVY, 0.3)), active=False,
                        children=[node("Lock", rect((52, -52), (70, 70)), image("IconLock", WHITE))]),
                   node("Equipped", rect((66, 66), (70, 70)), image("Disc", GREEN), active=False,
                        children=[node("Check", rect((0, 0), (44, 44)), image("IconCheck", WHITE))]),
               ])
    return tpl, []


def main():
    root = os.path.join(assets_folder("Writes the pay-out and shop widgets."), "Resources")
    for path, make in [(UI + "Parts/WinCoins", win_coins), (UI + "Parts/RewardCoins", reward_coins),
                       (UI + "Parts/GiftBox", gift_box), (UI + "ShopButton", shop_button)]:
        tpl, controllers = make()
        write(os.path.join(root, path + ".json"), tpl)
        for name, doc in controllers:
            write(os.path.join(root, ANIM + "Parts/" + name + ".json"), doc)
    print("rewardsui: wrote the coin holders, the gift box and the shop cell")


if __name__ == "__main__":
    main()
