#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the screen templates and their animator controllers.

The screens are laid out in the canvas's reference units (a 1080 x 1920
portrait phone); widgets that belong to a screen edge or corner are anchored
there, so a wider or taller window spreads them out instead of cropping
them. uikit.py's palette, one font ("bold"), rounded sliced panels and the drawn
icons of art.py. Run from the repository root after art.py:

    python3 tools/uiart/screens.py [--assets DIR]

Writes <assets>/Resources/Prefabs/UI/<Screen>.json and
<assets>/Resources/Prefabs/UI/Anim/<Name>.json (assets/ unless --assets).
The palette, the widget builders and the animation helpers are uikit.py's.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uikit import (ANIM, BLUE, CLEAR, CREAM, DIM, FADE, GREEN, GREY, INK, NAVY, ORANGE, PURPLE, RED, SHADE, SKY,  # noqa: E402
                   UI, WHITE, alpha, animator, arrive, controller as controller_doc, fade, image, key, node, pop,
                   pop_in, pop_out, rect, ref, shake, slide, state, stretch, text, track, write, assets_folder)

ROOT = None  # Resources/Prefabs/UI of the asset folder being written, set by main()


# ---- widgets -------------------------------------------------------------

def label(name, value, size, pos=(0, 0), box=(600, 120), color=WHITE, align="MIDDLE_CENTER", anchor=(0.5, 0.5),
          shadow=True, outline=False, active=True):
    """A text with a soft drop shadow behind it (a darker copy a little
    lower), and for titles over the course an outline (darker copies around
    it) that keeps it readable on any background."""
    if not shadow:
        return node(name, rect(pos, box, anchor), text(value, size, color, align), active=active)
    kids = [node("Shadow", rect((0, -max(4, size // 14)), box), text(value, size, alpha(NAVY, 0.35), align))]
    if outline:
        w = max(3, size // 30)
        for i, (dx, dy) in enumerate(((-w, 0), (w, 0), (0, -w), (0, w), (-w, -w), (w, -w), (-w, w), (w, w))):
            kids.append(node("Outline%d" % i, rect((dx, dy), box), text(value, size, NAVY, align)))
    kids.append(node("Text", rect((0, 0), box), text(value, size, color, align)))
    return node(name, rect(pos, box, anchor), children=kids, active=active)


def button(name, pos, size, color, caption=None, icon=None, icon_size=90, caption_size=64, anchor=(0.5, 0.5),
           sprite="Button", icon_color=WHITE, active=True, extra=()):
    kids = []
    face = 6 if sprite == "Button" else 4
    if icon and caption:
        kids.append(node("Icon", rect((-size[0] / 2 + 40 + icon_size / 2, face), (icon_size, icon_size)),
                         image(icon, icon_color)))
        kids.append(node("Label", rect((icon_size / 4, face), (size[0] - icon_size - 40, size[1] - 30)),
                         text(caption, caption_size, WHITE)))
    elif icon:
        kids.append(node("Icon", rect((0, face), (icon_size, icon_size)), image(icon, icon_color)))
    elif caption:
        kids.append(node("Label", rect((0, face), (size[0] - 60, size[1] - 30)), text(caption, caption_size, WHITE)))
    kids.extend(extra)
    sliced = sprite in ("Button", "Panel", "Pill")
    img = image(sprite, color, sliced=sliced, raycast=True)
    return node(name, rect(pos, size, anchor), img, {"type": "Button"}, children=kids, active=active)


def panel(name, pos, size, color=CREAM, children=(), sprite="Panel", anchor=(0.5, 0.5)):
    return node(name, rect(pos, size, anchor), image(sprite, color, sliced=True), children=children)


def ribbon(name, caption, pos, width, color):
    return node(name, rect(pos, (width, 150)), image("Button", color, sliced=True),
                children=[node("Label", rect((0, 6), (width - 60, 120)), text(caption, 70, WHITE))])



# ---- animations ----------------------------------------------------------

def controller(name, states, default=None):
    write(os.path.join(ROOT, "Anim", name + ".json"), controller_doc(states, default))


def dialog_controller(name, panel_path="Panel", dim_path="Dim", dim_alpha=DIM[3]):
    controller(name, [
        # Enter shows the panel again: an earlier Exit (the lose screen's extra
        # time) left it hidden.
        state("Enter", 0.3, pop_in(panel_path), fade(dim_path, 0, dim_alpha, 0.2),
              track(panel_path, "ACTIVE", key(0, 1))),
        state("Exit", 0.25, pop_out(panel_path), fade(dim_path, dim_alpha, 0, 0.25),
              track(panel_path, "ACTIVE", key(0, 1), key(0.25, 0))),
    ], default="Enter")


def result_controller(name, panel_pos, pops=(), events=(), at_end=(), panel_path="Panel", dim_path="Dim",
                      dim_alpha=DIM[3]):
    """A result screen's panel arrives with an ease and a bounce, then its
    header and buttons pop up one after another (`pops`: paths below the
    panel). Enter shows the panel again, as a dialog's does. `events` are
    (time, operation) pairs of Enter, `at_end` operations called as it ends."""
    land = 0.45
    tracks = arrive(panel_path, panel_pos, land) + [fade(dim_path, 0, dim_alpha, 0.2),
                                                     track(panel_path, "ACTIVE", key(0, 1))]
    for i, path in enumerate(pops):
        # A button grows from part of its size, so it can be pressed (and is
        # seen) from the first frame; the header springs up from nothing.
        start = 0.0 if path == "Header" else 0.5
        tracks.append(pop(panel_path + "/" + path, round(0.22 + 0.07 * i, 3), 0.28, start))
    end = max([land] + [round(0.22 + 0.07 * i + 0.28, 3) for i in range(len(pops))])
    controller(name, [
        state("Enter", end, *tracks, events=list(events) + [(end, op) for op in at_end]),
        state("Exit", 0.25, pop_out(panel_path), fade(dim_path, dim_alpha, 0, 0.25),
              track(panel_path, "ACTIVE", key(0, 1), key(0.25, 0))),
    ], default="Enter")


# ---- output --------------------------------------------------------------

def screen(name, children, components=(), root_components=None):
    doc = {"name": name, "components": [stretch()] + list(root_components or []) + list(components),
           "children": children}
    write(os.path.join(ROOT, name + ".json"), doc)


def part(name, template, pos):
    """An instance of a widget of tools/rewardsui/parts.py, placed at `pos`."""
    return {"template": UI + template, "name": name,
            "overrides": [{"path": ".", "type": "RectTransform", "fields": {"anchoredPosition": list(pos)}}]}


def dim(raycast=True):
    return node("Dim", stretch(), image("Square", DIM, raycast=raycast))


def main():
    global ROOT
    ROOT = os.path.join(assets_folder("Writes the screen templates and their animator controllers."), "Resources",
                        "Prefabs", "UI")
    loading()
    main_menu()
    coin()
    gameplay()
    sections()
    tutorial()
    pause()
    setting()
    leave()
    fade_screen()
    raycast()
    win()
    lose()
    reward()
    shop()


def loading():
    screen("UILoading", [
        node("Background", stretch(), image("Square", SKY, raycast=True)),
        node("Glow", rect((0, 300), (900, 900)), image("Glow", alpha(WHITE, 0.35))),
        node("Logo", rect((0, 330), (360, 360)), image("Magnet")),
        label("Title", "ZORVANE", 150, (0, 20), (1000, 200)),
        label("Tagline", "Magnet puzzles", 58, (0, -110), (900, 90), color=alpha(WHITE, 0.85)),
        node("Label", rect((0, 240), (700, 100), (0.5, 0)), text("Loading...", 60, WHITE)),
    ], [
        {"type": "UILoading", "anim": ref("."), "text_Loading": ref("Label")},
        animator("UILoading"),
    ])
    controller("UILoading", [
        state("Exit", 0.45, track("", "ANCHORED_POSITION", key(0, [0, 0], "IN_BACK"), key(0.45, [0, 2300])),
              events=[{"time": 0.45, "operation": "AnimationFinish"}]),
        state("Idle", 1.6, track("Logo", "ROTATION", key(0, -6, "IN_OUT_SINE"), key(0.8, 6, "IN_OUT_SINE"),
                                 key(1.6, -6)), loop=True),
    ], default="Idle")


def main_menu():
    screen("UIMainMenu", [
        node("Top", rect((0, 0), (1080, 10), (0.5, 1)), children=[
            node("Logo", rect((0, -230), (200, 200)), image("Magnet")),
            label("Title", "ZORVANE", 150, (0, -420), (1000, 190), outline=True),
            node("LevelPill", rect((0, -570), (380, 104)), image("Pill", SHADE, sliced=True), children=[
                node("Text", rect((0, 0), (340, 90)), text("Level 1", 58, WHITE))]),
        ]),
        node("Bottom", rect((0, 0), (1080, 10), (0.5, 0)), children=[
            button("Play", (0, 470), (660, 210), GREEN, "PLAY", "IconPlay", 96, 92),
            button("Skin", (-180, 220), (190, 190), ORANGE, icon="IconShop", icon_size=100, sprite="Round"),
            button("Settings", (180, 220), (190, 190), BLUE, icon="IconSettings", icon_size=100, sprite="Round"),
        ]),
        cross_promotion(),
    ], [
        {"type": "UIMainMenu", "play": ref("Bottom/Play"), "skin": ref("Bottom/Skin"),
         "settings": ref("Bottom/Settings"), "text_Level": ref("Top/LevelPill/Text"), "anim": ref(".")},
        animator("UIMainMenu"),
    ])
    controller("UIMainMenu", [
        state("Enter", 0.4, slide("Top", (0, 500), (0, 0), 0.4), slide("Bottom", (0, -800), (0, 0), 0.4),
              slide("CPVideo", (CP_HIDDEN_X, CP_Y), (CP_X, CP_Y), 0.4)),
        state("Exit", 0.35, slide("Top", (0, 0), (0, 500), 0.35, "IN_BACK"),
              slide("Bottom", (0, 0), (0, -800), 0.35, "IN_BACK"),
              slide("CPVideo", (CP_X, CP_Y), (CP_HIDDEN_X, CP_Y), 0.35, "IN_BACK")),
    ], default="Enter")


# The cross-promotion card: at the left edge, halfway up, between the level
# pill and Play in a portrait window and beside the course in a wide one.
CP_W, CP_H = 440, 336
CP_X, CP_Y = 24 + CP_W // 2, 40
CP_HIDDEN_X = -CP_W


def cross_promotion():
    """The panel the services controller plays a promoted game's video in:
    a 16:9 screen whose poster (a play sign) shows until the first picture
    has been decoded, the game's title under it, a close control on its
    corner. A tap on the card opens the game's link; it starts hidden."""
    screen_w, screen_h = CP_W - 32, (CP_W - 32) * 9 // 16
    screen_y = CP_H / 2 - 16 - screen_h / 2
    close = node("Close", rect((CP_W / 2 - 22, CP_H / 2 - 22), (80, 80)), image("Round", GREY, raycast=True),
                 {"type": "Button", "onClickTarget": ref("CPVideo"), "onClickOperation": "Stop"},
                 children=[node("Icon", rect((0, 2), (40, 40)), image("IconCross", WHITE))])
    return node("CPVideo", rect((CP_X, CP_Y), (CP_W, CP_H), (0, 0.5)),
                image("Panel", CREAM, sliced=True, raycast=True),
                {"type": "Button", "onClickTarget": ref("CPVideo"), "onClickOperation": "Clicked"},
                {"type": "CPVideo", "videoPlayer": ref("CPVideo/Screen/Video"), "gameTitle": ref("CPVideo/Title")},
                children=[
                    node("Screen", rect((0, screen_y), (screen_w, screen_h)), image("Square", INK), children=[
                        node("Poster", rect((0, 0), (96, 96)), image("IconPlay", alpha(WHITE, 0.7))),
                        node("Video", stretch(), {"type": "RawImage", "raycastTarget": False},
                             {"type": "VideoPlayer", "target": ref("CPVideo/Screen/Video")}),
                    ]),
                    node("Title", rect((0, -CP_H / 2 + 16 + 32), (CP_W - 40, 64)), text("", 44, INK)),
                    close,
                ], active=False)


def coin():
    screen("UICoin", [
        node("Counter", rect((-210, -110), (330, 110), (1, 1)), image("Pill", SHADE, sliced=True), children=[
            node("Coin", rect((-120, 0), (120, 120)), image("Coin"), animator("CoinJump")),
            node("Text", rect((40, 0), (200, 90)), text("50", 62, WHITE)),
        ]),
    ], [
        {"type": "UICoin", "text_coin": ref("Counter/Text"), "anim": ref("."), "coinJump": ref("Counter/Coin"),
         "bubble": ref("Counter/Coin")},
        animator("UICoin"),
    ])
    controller("UICoin", [
        state("Enter", 0.35, slide("Counter", (-210, 160), (-210, -110), 0.35)),
        state("Exit", 0.3, slide("Counter", (-210, -110), (-210, 160), 0.3, "IN_BACK")),
    ])
    controller("CoinJump", [
        state("CoinJump", 0.3, track("", "SCALE", key(0, 1.0, "OUT_QUAD"), key(0.12, 1.3, "IN_QUAD"), key(0.3, 1.0))),
    ])


# The portal's own colours (its materials): ring, bars and open membrane,
# for the gate's copy on the shutdown button and the link's trails.
PORTAL_RING = [0.62, 0.35, 0.95, 1]
PORTAL_BARS = [0.2, 0.19, 0.26, 1]
PORTAL_FILL = [0.7, 0.5, 1.0, 0.75]
# ShutdownLink's MAX_TARGETS and TRAIL_DOTS.
LINK_TARGETS = 4
LINK_DOTS = 8


def gameplay():
    # Everything stays inside the band the course camera keeps clear at the
    # top (300 reference units), so a tap on the course never lands on a
    # button; the bottom band is the banner advert's.
    badge = node("Badge", rect((44, 40), (60, 60)), image("Disc", NAVY), children=[
        node("Text", rect((0, 0), (58, 46)), text("X2", 30, WHITE))])
    # A small copy of the portal's gate on the button's lower corner: its
    # ring, the bars that drop across it while a pull is on, and the fill
    # that shows while it is open. ShutdownLink shows it (and moves the bars)
    # in the stages whose gate stands across the course.
    gate = node("Gate", rect((44, -40), (64, 64)), image("Disc", CREAM), active=False, children=[
        node("Fill", rect((0, 0), (38, 38)), image("Disc", PORTAL_FILL)),
        *[node("Bar%d" % i, rect((-11 + 11 * i, 0), (6, 34)), image("Square", PORTAL_BARS)) for i in range(3)],
        node("Ring", rect((0, 0), (54, 54)), image("Ring", PORTAL_RING))])
    shutdown = node("Shutdown", rect((120, -238), (120, 120), (0, 1)), image("Round", RED, raycast=True),
                    {"type": "Button"}, children=[
                        node("Busy", rect((0, 3), (64, 64)), image("IconPower", alpha(WHITE, 0.45)), active=False),
                        node("Ready", rect((0, 3), (64, 64)), image("IconPower")),
                        badge, gate])
    # What ShutdownLink draws between the button and the course, under the
    # buttons: LINK_TARGETS trails of LINK_DOTS dots in the portal's colour
    # (a pulse whitens them), and a wave head and a landing ring per target.
    # Every part starts hidden and takes no presses.
    hidden = {"enabled": False}
    link = node("Link", stretch(), children=[
        *[node("Dot%d" % i, rect((0, 0), (18, 18)), image("Disc", PORTAL_RING, **hidden))
          for i in range(LINK_TARGETS * LINK_DOTS)],
        *[node("Head%d" % i, rect((0, 0), (44, 44)), image("Disc", WHITE, **hidden))
          for i in range(LINK_TARGETS)],
        *[node("Ring%d" % i, rect((0, 0), (50, 50)), image("Ring", WHITE, **hidden))
          for i in range(LINK_TARGETS)]])
    timer = node("Timer", rect((-150, -235), (240, 80), (1, 1)), image("Pill", WHITE, sliced=True),
                 animator("UITimer", unscaled=False), active=False, children=[
                     node("Clock", rect((-76, 0), (54, 54)), image("IconClock", NAVY)),
                     node("Text", rect((26, 0), (150, 70)), text("60s", 48, NAVY))])
    screen("UIGameplay", [
        link,
        button("Pause", (105, -100), (150, 150), BLUE, icon="IconPause", icon_size=76, sprite="Round", anchor=(0, 1)),
        button("Retry", (-105, -100), (150, 150), BLUE, icon="IconRetry", icon_size=86, sprite="Round",
               anchor=(1, 1)),
        node("Header", rect((0, 0), (10, 10), (0.5, 1)), children=[
            node("LevelPill", rect((0, -90), (320, 96)), image("Pill", SHADE, sliced=True), children=[
                node("Text", rect((0, 0), (290, 84)), text("Level 1", 52, WHITE))]),
            node("Sections", rect((0, -200), (500, 60))),
        ]),
        timer,
        shutdown,
    ], [
        {"type": "UIGameplay", "pause": ref("Pause"), "retry": ref("Retry"), "shutdown": ref("Shutdown"),
         "text_Level": ref("Header/LevelPill/Text"), "text_Shutdown": ref("Shutdown/Badge/Text"),
         "text_Time": ref("Timer/Text"), "timerGO": ref("Timer"), "sectionPlace": ref("Header/Sections"),
         "anim": ref("."), "timer_anim": ref("Timer"),
         "shutdownContainer": [ref("Shutdown/Busy"), ref("Shutdown/Ready")]},
        {"type": "ShutdownLink", "layer": ref("Link"),
         "dots": [ref("Link/Dot%d" % i) for i in range(LINK_TARGETS * LINK_DOTS)],
         "heads": [ref("Link/Head%d" % i) for i in range(LINK_TARGETS)],
         "rings": [ref("Link/Ring%d" % i) for i in range(LINK_TARGETS)],
         "emblem": ref("Shutdown/Gate"), "emblemBars": [ref("Shutdown/Gate/Bar%d" % i) for i in range(3)],
         "emblemFill": ref("Shutdown/Gate/Fill"), "emblemRadius": 19},
        animator("UIGameplay"),
    ])
    controller("UIGameplay", [
        state("Enter", 0.35, pop_in("Pause"), pop_in("Retry"), slide("Header", (0, 300), (0, 0), 0.35),
              slide("Timer", (-150, 0), (-150, -235), 0.35), pop_in("Shutdown")),
        state("Exit", 0.3, pop_out("Pause", 0.3), pop_out("Retry", 0.3),
              slide("Header", (0, 0), (0, 300), 0.3, "IN_BACK"), slide("Timer", (-150, -235), (-150, 0), 0.3, "IN_BACK"),
              pop_out("Shutdown", 0.3)),
    ], default="Enter")
    controller("UITimer", [
        state("Idle", 0.1, track("", "COLOR", key(0, WHITE)), track("", "SCALE", key(0, 1.0)),
              track("Text", "COLOR", key(0, NAVY))),
        state("AlmostOver", 0.8, track("", "COLOR", key(0, RED)), track("Text", "COLOR", key(0, WHITE)),
              track("", "SCALE", key(0, 1.0, "OUT_QUAD"), key(0.2, 1.14, "IN_QUAD"), key(0.8, 1.0)), loop=True),
    ], default="Idle")


def sections():
    for name, width, fill_colour, icon in (("UISection", 100, GREEN, None), ("UISectionGift", 130, ORANGE, "Gift")):
        kids = [node("Fill", rect((0, 0), (width, 44)), image("Pill", fill_colour, sliced=True), active=False)]
        if icon:
            kids.append(node("Icon", rect((0, 12), (96, 96)), image(icon)))
        body = node("Body", rect((0, 0), (width, 44)), image("Pill", SHADE, sliced=True), animator("SectionPanel"),
                    children=kids)
        write(os.path.join(ROOT, name + ".json"), {
            "name": name, "components": [rect((0, 0), (width, 44)), {
                "type": "UISection", "obj": ref("Body"), "panelAnim": ref("Body"), "fill": ref("Body/Fill")}],
            "children": [body]})
    controller("SectionPanel", [
        state("Spawn", 0.05, track("", "SCALE", key(0, 0.0))),
        state("Normal", 0.25, track("", "SCALE", key(0, 0.0, "OUT_BACK"), key(0.25, 1.0))),
    ])


# The tutorial's hand points up at its target from just below the dimmer's
# cut-out (TutorialSpotlight.DIAMETER 300 across), so it never covers a small
# magnet: its fingertip, at the top of its picture, bobs 0 to 30 units under
# the hole's edge.
SPOT = 300
HAND = 180
HAND_X = 14
HAND_Y = -(SPOT // 2 + HAND // 2)


def tutorial():
    dim_colour = alpha(DIM, 0.45)
    pieces = [node(name, rect((0, 0), (0, 0)), image(sprite, dim_colour), active=False)
              for name, sprite in (("Hole", "Spotlight"), ("Top", "Square"), ("Bottom", "Square"),
                                   ("Left", "Square"), ("Right", "Square"))]
    screen("UITutorial", [
        node("Dimmer", rect((0, 0), (4200, 5200)), image("Square", dim_colour), children=pieces),
        node("Raycast", stretch(), image("Square", CLEAR, raycast=True), active=False),
        node("Element", rect((0, 0), (10, 10)), animator("TutorialHand", unscaled=False), children=[
            node("Hand", rect((HAND_X, HAND_Y), (HAND, HAND)), image("Hand"), active=False)]),
        node("Panel", rect((0, -400), (900, 160), (0.5, 1)), image("Panel", CREAM, sliced=True), children=[
            node("Text", rect((0, 0), (840, 140)), text("Welcome to Zorvane :)", 60, INK))]),
        button("NextStep", (0, 470), (560, 160), GREEN, "TAP TO START", caption_size=56, anchor=(0.5, 0)),
    ], [
        {"type": "UITutorial", "element": ref("Element"), "dimmer": ref("Dimmer"), "hand": ref("Element/Hand"),
         "text_Tutorial": ref("Panel/Text"), "nextStep": ref("NextStep"), "raycast": ref("Raycast")},
        {"type": "TutorialSpotlight", "hole": ref("Dimmer/Hole"), "top": ref("Dimmer/Top"),
         "bottom": ref("Dimmer/Bottom"), "left": ref("Dimmer/Left"), "right": ref("Dimmer/Right"),
         "diameter": SPOT},
    ])
    controller("TutorialHand", [
        state("Idle", 1.0, track("Hand", "ANCHORED_POSITION", key(0, [HAND_X, HAND_Y], "IN_OUT_SINE"),
                                 key(0.5, [HAND_X, HAND_Y - 30], "IN_OUT_SINE"), key(1.0, [HAND_X, HAND_Y])),
              loop=True),
    ], default="Idle")


def pause():
    screen("UIPause", [
        dim(),
        panel("Panel", (0, 0), (820, 760), children=[
            ribbon("Header", "PAUSED", (0, 380), 560, PURPLE),
            button("Resume", (0, 80), (600, 180), GREEN, "RESUME", "IconPlay", 80, 62),
            button("Home", (0, -150), (600, 180), BLUE, "HOME", "IconHome", 90, 62),
        ]),
    ], [
        {"type": "UIPause", "resume": ref("Panel/Resume"), "home": ref("Panel/Home"), "anim": ref(".")},
        animator("UIPause"),
    ])
    dialog_controller("UIPause")


def toggle(name, pos):
    return node(name, rect(pos, (210, 100)), image("Pill", GREEN, sliced=True, raycast=True), {"type": "Button"},
                animator("Toggle"), children=[node("Knob", rect((55, 0), (84, 84)), image("Disc", WHITE))])


def setting_row(name, y, icon, caption):
    return node(name, rect((0, y), (700, 130)), children=[
        node("Icon", rect((-290, 0), (96, 96)), image(icon, INK)),
        node("Label", rect((-60, 0), (300, 90)), text(caption, 60, INK, "MIDDLE_LEFT")),
        toggle("Toggle", (240, 0)),
    ])


def setting():
    screen("UISetting", [
        dim(),
        panel("Panel", (0, 0), (820, 860), children=[
            ribbon("Header", "SETTINGS", (0, 430), 600, PURPLE),
            setting_row("Sound", 170, "IconSound", "Sound"),
            setting_row("Vibrate", -10, "IconVibrate", "Vibration"),
            button("Confirm", (0, -260), (520, 170), GREEN, "OK", "IconCheck", 84, 64),
        ]),
    ], [
        {"type": "UISetting", "sound": ref("Panel/Sound/Toggle"), "vibrate": ref("Panel/Vibrate/Toggle"),
         "confirm": ref("Panel/Confirm"), "anim_Sound": ref("Panel/Sound/Toggle"),
         "anim_Vibrate": ref("Panel/Vibrate/Toggle"), "anim": ref(".")},
        animator("UISetting"),
    ])
    dialog_controller("UISetting")
    controller("Toggle", [
        state("YesButton", 0.15, track("", "COLOR", key(0, GREY, "OUT_QUAD"), key(0.15, GREEN)),
              track("Knob", "ANCHORED_POSITION", key(0, [-55, 0], "OUT_QUAD"), key(0.15, [55, 0]))),
        state("NoButton", 0.15, track("", "COLOR", key(0, GREEN, "OUT_QUAD"), key(0.15, GREY)),
              track("Knob", "ANCHORED_POSITION", key(0, [55, 0], "OUT_QUAD"), key(0.15, [-55, 0]))),
    ])


def leave():
    screen("UILeave", [
        dim(),
        panel("Panel", (0, 0), (820, 640), children=[
            ribbon("Header", "LEAVE", (0, 320), 480, RED),
            node("Message", rect((0, 90), (700, 200)), text("Leave the game?\nYour progress is saved.", 54, INK)),
            button("Yes", (-175, -160), (310, 170), RED, "YES", caption_size=64),
            button("No", (175, -160), (310, 170), GREEN, "NO", caption_size=64),
        ]),
    ], [
        {"type": "UILeaveConfirm", "yes": ref("Panel/Yes"), "no": ref("Panel/No"), "anim": ref(".")},
        animator("UILeave"),
    ])
    dialog_controller("UILeave")


def fade_screen():
    screen("UIFade", [], [
        image("Square", FADE, raycast=True),
        {"type": "UIFade", "fade": ref(".")},
        animator("UIFade"),
    ])
    controller("UIFade", [
        state("Enter", 0.3, track("", "ALPHA", key(0, 0, "OUT_QUAD"), key(0.3, 1))),
        state("Exit", 0.3, track("", "ALPHA", key(0, 1, "IN_QUAD"), key(0.3, 0))),
    ])


def raycast():
    screen("UIRaycast", [], [image("Square", CLEAR, raycast=True)])


def progress_bar(y):
    return node("Progress", rect((30, y), (720, 120)), children=[
        node("Gift", rect((-300, 0), (130, 130)), image("Gift")),
        node("Bar", rect((60, 0), (540, 64)), image("Pill", alpha(NAVY, 0.15), sliced=True), children=[
            node("Fill", rect((0, 0), (510, 40)), image("Square", ORANGE, fillAmount=0.25, **{"imageType": "FILLED"})),
            node("Text", rect((0, 0), (300, 56)), text("25%", 44, INK)),
        ]),
    ])


def video_badge():
    return node("Video", rect((250, 62), (84, 84)), image("Disc", NAVY), children=[
        node("Icon", rect((4, 0), (44, 44)), image("IconPlay"))])


def win():
    # The earned coins sit on one row: the holder's big coin and its count
    # (Parts/WinCoins); the burst's flat ring stays between the label above
    # and the bonus button below.
    screen("UIWin", [
        dim(),
        panel("Panel", (0, -30), (900, 1180), children=[
            ribbon("Header", "LEVEL COMPLETE", (0, 590), 760, GREEN),
            node("Complete", rect((0, 480), (800, 90)), text("Great job!", 60, INK)),
            node("Timer", rect((0, 390), (800, 80)), text("Time Left: 42s", 52, alpha(INK, 0.75))),
            progress_bar(270),
            node("Coins", rect((0, 160), (800, 70)), text("Coins earned", 48, alpha(INK, 0.75))),
            part("CoinHolder", "Parts/WinCoins", (0, 30)),
            button("Claim2X", (0, -210), (660, 190), ORANGE, "Claim \n20 Coins", caption_size=56,
                   extra=[video_badge()]),
            button("Claim3X", (0, -210), (660, 190), PURPLE, "Claim \n30 Coins", caption_size=56, active=False,
                   extra=[video_badge()]),
            button("Next", (0, -430), (660, 170), GREEN, "Claim 10 Coins", caption_size=56),
        ]),
    ], [
        {"type": "UIWin", "claim2X": ref("Panel/Claim2X"), "claim3X": ref("Panel/Claim3X"), "next": ref("Panel/Next"),
         "text_Complete": ref("Panel/Complete"), "text_Coins": ref("Panel/Coins"),
         "text_Claim": ref("Panel/Next/Label"), "text_Timer": ref("Panel/Timer"), "coinAnim": ref("Panel/CoinHolder"),
         "text_progress": ref("Panel/Progress/Bar/Text"), "fillBox": ref("Panel/Progress/Bar/Fill"),
         "text_Claim2x": ref("Panel/Claim2X/Label"), "text_Claim3x": ref("Panel/Claim3X/Label")},
        {"type": "CoinCountUp", "text": ref("Panel/CoinHolder/Count")},
        animator("UIWin"),
    ])
    # The count starts as the panel lands; the box's progress runs once
    # everything has arrived.
    pops = ("Header", "Progress/Gift", "Claim2X", "Claim3X", "Next")
    result_controller("UIWin", (0, -30), pops, events=[(0.3, "CountCoins")], at_end=["MysteryBoxProgress"])


def loss_sign(name, icon, message, active=True):
    return node(name, rect((0, 150), (800, 400)), active=active, children=[
        node("Icon", rect((0, 90), (220, 220)), image(icon, alpha(RED, 0.9))),
        node("Message", rect((0, -90), (800, 100)), text(message, 58, INK))])


def lose():
    screen("UILose", [
        dim(),
        panel("Panel", (0, 0), (900, 900), children=[
            ribbon("Header", "LEVEL FAILED", (0, 450), 700, RED),
            # What ended the attempt: the clock (or the shutdowns) or a bomb.
            loss_sign("TimeOut", "IconClock", "So close! Try again."),
            loss_sign("Bombed", "IconBomb", "Boom! Keep the bombs out.", active=False),
            button("ExtraTime", (0, -140), (660, 190), ORANGE, "+15s Extra Time", caption_size=54,
                   extra=[video_badge()]),
            button("NoBomb", (0, -140), (660, 190), PURPLE, "Retry Without Bombs", caption_size=48, active=False,
                   extra=[video_badge()]),
            button("RetryAfterAds", (0, -140), (660, 190), GREEN, "RETRY", "IconRetry", 96, 64),
            node("NoThanks", rect((0, -330), (500, 110)), image("Square", CLEAR, raycast=True), {"type": "Button"},
                 children=[node("Label", rect((0, 0), (480, 90)), text("No Thanks", 52, alpha(INK, 0.6)))]),
        ]),
    ], [
        {"type": "UILose", "extraTime": ref("Panel/ExtraTime"), "noBomb": ref("Panel/NoBomb"),
         "noThanks": ref("Panel/NoThanks"), "retryAfterAds": ref("Panel/RetryAfterAds"), "anim": ref("."),
         "timeOutSign": ref("Panel/TimeOut"), "bombSign": ref("Panel/Bombed")},
        animator("UILose"),
    ])
    result_controller("UILose", (0, 0), ("Header", "ExtraTime", "NoBomb", "RetryAfterAds", "NoThanks"))


def reward():
    coin_img = part("Coins", "Parts/RewardCoins", (0, 230))
    screen("UIReward", [
        dim(),
        panel("Panel", (0, -30), (900, 1180), children=[
            ribbon("Header", "MYSTERY BOX", (0, 590), 700, ORANGE),
            node("Timer", rect((0, 480), (800, 80)), text("Time Left: 42s", 52, alpha(INK, 0.75))),
            node("Glow", rect((0, 230), (520, 520)), image("Glow", alpha(ORANGE, 0.55))),
            part("GiftBox", "Parts/GiftBox", (0, 230)),
            coin_img,
            button("ClaimAds", (0, -170), (660, 190), ORANGE, "Claim \n110 Coins", caption_size=56,
                   extra=[video_badge()]),
            button("Next", (0, -400), (660, 170), GREEN, "Claim: 10 Coins", caption_size=56),
        ]),
    ], [
        {"type": "UIReward", "next": ref("Panel/Next"), "claimAds": ref("Panel/ClaimAds"),
         "text_Claim": ref("Panel/ClaimAds/Label"), "giftBox": ref("Panel/GiftBox"), "coinAnim": ref("Panel/Coins"),
         "coinAnim1": ref("Panel/Coins"), "text_Timer": ref("Panel/Timer"), "text_Claim1X": ref("Panel/Next/Label")},
        animator("UIReward"),
    ])
    result_controller("UIReward", (0, -30), ("Header", "Glow", "ClaimAds", "Next"))



def shop():
    prev_arrow = button("PagePrev", (-478, -270), (120, 120), ORANGE, icon="IconPlay", icon_size=60, sprite="Round")
    prev_arrow["rotation"] = [0, 0, 180]
    screen("UIShop", [
        node("Background", stretch(), image("Square", SKY, raycast=True)),
        button("Back", (120, -120), (160, 160), BLUE, icon="IconHome", icon_size=86, sprite="Round", anchor=(0, 1)),
        label("Title", "SKINS", 110, (-90, -130), (600, 150), anchor=(0.5, 1), outline=True),
        node("Content", rect((0, 0), (1080, 1920)), children=[
            panel("PreviewPanel", (0, 420), (520, 520), children=[
                node("Backdrop", rect((0, 0), (400, 400)), image("Disc", alpha(PURPLE, 0.25))),
                node("Preview", rect((0, 0), (420, 420)), image(None, WHITE))]),
            # The cells are laid out by UIShop, a page of columns x rows at a time.
            panel("SkinPanel", (0, -270), (980, 700), color=alpha(CREAM, 0.95)),
            node("PageTab", rect((0, 92), (220, 76)), image("Pill", SHADE, sliced=True), children=[
                node("Text", rect((0, 0), (200, 64)), text("1 / 6", 44, WHITE))]),
            prev_arrow,
            button("PageNext", (478, -270), (120, 120), ORANGE, icon="IconPlay", icon_size=60, sprite="Round"),
        ]),
        button("Unlock", (0, 200), (560, 170), GREEN, "250", "Coin", 100, 64, anchor=(0.5, 0), active=False),
        button("Equip", (0, 200), (560, 170), BLUE, "EQUIP", caption_size=64, anchor=(0.5, 0), active=False),
    ], [
        {"type": "UIShop", "back": ref("Back"), "unlock": ref("Unlock"), "equip": ref("Equip"), "anim": ref("."),
         "skinPanel": ref("Content/SkinPanel"), "preview": ref("Content/PreviewPanel/Preview"),
         "text_UnlockCoins": ref("Unlock/Label"), "columns": 4, "rows": 3, "cellSpacing": 218,
         "pagePrev": ref("Content/PagePrev"), "pageNext": ref("Content/PageNext"),
         "text_Page": ref("Content/PageTab/Text")},
        animator("UIShop"),
    ])
    controller("UIShop", [
        state("Enter", 0.35, slide("", (1400, 0), (0, 0), 0.35, "OUT_CUBIC")),
        state("Exit", 0.3, slide("", (0, 0), (1400, 0), 0.3, "IN_CUBIC")),
    ], default="Enter")


if __name__ == "__main__":
    main()
