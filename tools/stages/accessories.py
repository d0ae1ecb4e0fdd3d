#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the stage templates of the magnet accessories under
assets/Resources/Prefabs/Stage: the iron plate (Iron.json, its filings laid
out as IronManager lays them), the floating sled (MagLev.json) and the
electromagnet whose strength a force setter holds (ElectroMagnetSet.json).
Run from the repository root; stages.py places them (see its top).

IronManager acts only when its spawn switch is ticked in authoring: this is
that authoring step, the grid worked out as IronManager::GetTargetPoints
does it (tests/game/magnets/StageAccessoriesTest.cpp holds the two equal).
"""
import json
import math
import os

OUT = "assets/Resources/Prefabs/Stage"

# The iron plate: one body a magnet pulls like a character (it carries a
# north magnet of a character's strength, on from the start, too weak to act
# on anything itself), with a grid of filings on its top.
PLATE = (1.8, 0.45, 0.9)  # x, y, z
GRID_SIZE = (1.6, 0.8)    # IronManager.Size: local x, y of the spawn point
GRID_COUNT = 16           # IronManager.TargetCount
GRID_AT = (0.2, PLATE[1] + 0.06, 0.1)  # the spawn point, turned 90 degrees about x


def grid_points(size, min_size, count, at):
    """IronManager::GetTargetPoints for a spawn point at `at` turned 90
    degrees about x (its local y runs along the course, +z)."""
    if count < 1:
        return []
    n = int(math.sqrt(count))
    pts = []
    for i in range(n):
        for j in range(n):
            x = size[0] / n * i - size[0] * 0.5
            y = size[1] / n * j - size[1] * 0.5
            if abs(x) < min_size[0] * 0.5 and abs(y) < min_size[1] * 0.5:
                continue
            pts.append([round(at[0] + x, 4), round(at[1], 4), round(at[2] + y, 4)])
    return pts


def node(name, position=None, scale=None, components=None, children=None, **extra):
    n = {"name": name}
    n.update(extra)
    if position is not None:
        n["position"] = list(position)
    if scale is not None:
        n["scale"] = list(scale)
    n["components"] = components or []
    if children:
        n["children"] = children
    return n


def mesh(mesh_name, material):
    return [{"type": "MeshFilter", "mesh": mesh_name}, {"type": "MeshRenderer", "materials": [material]}]


def pull_glow(color):
    """The glow a pulled body shows (as a character's and a bomb's)."""
    return node("PullGlow", (0, 0.4, 0), components=[{
        "type": "ParticleSystem", "playOnAwake": False, "looping": True, "rateOverTime": 24,
        "startLifetime": [0.3, 0.45], "startSpeed": [-1.4, -0.9], "startSize": [0.08, 0.16],
        "startColor": color, "startColor2": [0.9, 0.95, 1.0, 1.0], "sizeOverLifetime": [1.0, 0.35],
        "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 0]}, {"time": 0.25, "color": [1, 1, 1, 1]},
                              {"time": 1, "color": [1, 1, 1, 0.6]}],
        "shape": "SPHERE", "shapeRadius": 0.8, "blend": "ADDITIVE"}])


def body_magnet(name, position, strength=4.5, active=True, body="."):
    return node(name, position, tag="MagnetableObject", layer="NonMagnetableObject", components=[{
        "type": "Magnet", "MagnetForce": strength, "MagneticPole": "North", "RigidBody": {"ref": body},
        "isMagnetActive": active}])


def iron():
    filings = grid_points(GRID_SIZE, (0, 0), GRID_COUNT, GRID_AT)
    return node("Iron", components=[
        {"type": "Rigidbody", "mass": 1.2, "drag": 0.8, "angularDrag": 0.05, "constraints": "FREEZE_ROTATION"},
        {"type": "BoxCollider", "center": [0, PLATE[1] / 2, 0], "size": list(PLATE), "friction": 0.2},
        {"type": "IronManager", "SpawnPoint": {"ref": "Grid"}, "Size": [GRID_SIZE[0], GRID_SIZE[1], 0],
         "MinSize": [0, 0, 0], "TargetCount": GRID_COUNT, "SpawnFilings": False,
         "IronFiling": "Prefabs/Stage/IronFiling"},
        {"type": "PullShow", "magnet": {"ref": "Magnet"}, "effect": {"ref": "PullGlow"}},
    ], children=[
        node("Model", (0, PLATE[1] / 2, 0), PLATE, mesh("cube", "Prefabs/Materials/IronPlate")),
        node("Grid", GRID_AT, rotation=[90, 0, 0]),
        node("Iron Filings", children=[
            {"template": "Prefabs/Stage/IronFiling", "name": "IronFiling", "position": p} for p in filings]),
        body_magnet("Magnet", (0, 0.5, 0)),
        pull_glow([0.55, 0.75, 1.0, 1.0]),
    ])


def filing():
    return node("IronFiling", scale=(0.26, 0.12, 0.14), rotation=[0, 35, 0],
                components=mesh("cube", "Prefabs/Materials/IronFiling"))


# The floating sled: MagLev's nine magnets under its body, at a character's
# strength (4.5: pulled like one, too weak to act on anything themselves);
# it hovers (no gravity, so no friction with the ground) and coasts on long
# after a pull stops. The arrow keys drive no group harder than it rests.
SLED = (1.5, 0.4, 1.5)
HOVER = 0.3
SLED_POWER = 4.5


def maglev():
    wheels = ["FL", "FM", "FR", "ML", "MM", "MR", "BL", "BM", "BR"]
    magnets = []
    for i, w in enumerate(wheels):
        row, col = divmod(i, 3)
        x = (col - 1) * 0.5
        z = (1 - row) * 0.5
        magnets.append(body_magnet(w, (x, 0.5 - HOVER, z), SLED_POWER, body="Sled"))
    fields = {w: {"ref": "Sled/Magnets/" + w} for w in wheels}
    fields.update({"DefaultPower": SLED_POWER, "BalancePower": SLED_POWER, "DrivePower": SLED_POWER,
                   "MagTrack": {"ref": "Track"}})
    sled = node("Sled", (0, HOVER, 0), components=[
        {"type": "Rigidbody", "mass": 9, "drag": 0.35, "angularDrag": 0.05, "useGravity": False,
         # FREEZE_ROTATION | FREEZE_POSITION_Y: it floats at one height.
         "constraints": 116},
        {"type": "BoxCollider", "center": [0, SLED[1] / 2, 0], "size": list(SLED), "friction": 0.1},
        dict({"type": "MagLev"}, **fields),
        {"type": "PullShow", "magnet": {"ref": "Sled/Magnets/MM"}, "effect": {"ref": "Sled/PullGlow"}},
    ], children=[
        node("Model", (0, SLED[1] / 2, 0), SLED, mesh("cube", "Prefabs/Materials/Sled")),
        node("Stripe", (0, SLED[1] + 0.01, 0), (SLED[0] * 0.8, 0.02, 0.3), mesh("cube", "Prefabs/Materials/SledStripe")),
        node("Hover", (0, -0.12, 0), (1.2, 0.02, 1.2), mesh("cylinder", "Prefabs/Materials/SledGlow"),),
        node("Magnets", children=magnets),
        pull_glow([0.5, 1.0, 0.85, 1.0]),
    ])
    track = node("Track", (0, 0.02, 0), (1.9, 0.02, 1.9), mesh("cylinder", "Prefabs/Materials/SledTrack"))
    # The track is not the sled's child: MagLev moves it under the sled.
    return node("MagLev", children=[sled, track])


# The set electromagnet: a force setter holds its magnets at a strength too
# low to move a character, a bomb or iron (it wakes the characters' magnets
# and shuts the portal's gate like any electromagnet, and counts among the
# pulls that dim one another); the floating sled alone drifts to it. A gauge
# with its needle low shows it.
SET_POWER = 12


def electromagnet_set():
    return {"template": "Prefabs/ElectroMagnet", "name": "ElectroMagnetSet",
            "overrides": [
                {"path": "Model", "type": "MeshRenderer",
                 "fields": {"materials": ["Materials/ElectroMagnet/WeakBody", "Materials/ElectroMagnet/PlainCoil"]}},
            ],
            "components": [{"type": "MagnetForceSetter", "MagnetForce": SET_POWER}],
            "children": [
                # A dial lying on the poles, read from above: its needle
                # points low.
                node("GaugeRim", (0, 1.42, 0), (1.2, 0.03, 1.2), mesh("cylinder", "Prefabs/Materials/GaugeRim")),
                node("Gauge", (0, 1.45, 0), (1.04, 0.03, 1.04), mesh("cylinder", "Prefabs/Materials/Gauge")),
                node("Tick", (0.36, 1.47, 0.18), (0.16, 0.03, 0.06), mesh("cube", "Prefabs/Materials/GaugeRim"),
                     rotation=[0, 26, 0]),
                node("Tick2", (-0.36, 1.47, 0.18), (0.16, 0.03, 0.06), mesh("cube", "Prefabs/Materials/GaugeRim"),
                     rotation=[0, -26, 0]),
                node("Needle", (-0.19, 1.49, -0.11), (0.42, 0.03, 0.08), mesh("cube", "Prefabs/Materials/GaugeNeedle"),
                     rotation=[0, 30, 0]),
                node("Hub", (0, 1.5, 0), (0.16, 0.05, 0.16), mesh("cylinder", "Prefabs/Materials/GaugeRim")),
            ]}


def write(name, doc):
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def material(name, color, gloss):
    with open(os.path.join("assets/Resources/Prefabs/Materials", name + ".json"), "w") as f:
        json.dump({"asset": "Material", "shader": "lit", "color": color, "glossiness": gloss}, f, indent=2)
        f.write("\n")


if __name__ == "__main__":
    material("IronPlate", [0.46, 0.5, 0.56, 1.0], 0.7)
    material("IronFiling", [0.2, 0.22, 0.26, 1.0], 0.9)
    write("IronFiling", filing())
    write("Iron", iron())
    material("Sled", [0.93, 0.95, 0.98, 1.0], 0.8)
    material("SledStripe", [0.15, 0.75, 0.7, 1.0], 0.5)
    material("SledGlow", [0.45, 1.0, 0.9, 1.0], 0.0)
    material("SledTrack", [0.25, 0.6, 0.62, 1.0], 0.2)
    write("MagLev", maglev())
    material("Gauge", [0.97, 0.97, 0.95, 1.0], 0.3)
    material("GaugeNeedle", [0.85, 0.2, 0.15, 1.0], 0.3)
    material("GaugeRim", [0.25, 0.27, 0.32, 1.0], 0.6)
    write("ElectroMagnetSet", electromagnet_set())
