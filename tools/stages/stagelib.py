# SPDX-License-Identifier: MIT
"""Builds stage files (assets/Data/Map/default/N.txt) and stage templates
(assets/Resources/Prefabs/Stage/StageN.json) from short descriptions.

Scene units, y up; the course lies on the ground at y = 0 and the camera
looks up the course (+z). Electromagnets are numbered in the order they are
added: that is the index the stored solution taps.
"""
import json
import os

DICT = [
    (1, None),  # the stage's own template, Prefabs/Stage/StageN
    (2, "Prefabs/Ground"),
    (3, "Prefabs/Kibbo"),
    (4, "Prefabs/ElectroMagnet"),
    (5, "Prefabs/Finish"),
    (6, "Prefabs/Coin"),
    (7, "Prefabs/Wall"),
    (8, "Prefabs/Bomb"),
    (9, "Prefabs/Obstacle"),
    (10, "Prefabs/Stage/ElectroMagnetWeak"),
    (11, "Prefabs/Stage/ElectroMagnetStrong"),
    (12, "Prefabs/Portal"),
    (13, "Prefabs/Stage/ElectroMagnetRail"),
    (14, "Prefabs/Stage/ElectroMagnetPush"),
    (15, "Prefabs/Stage/Iron"),
    (16, "Prefabs/Stage/MagLev"),
    (17, "Prefabs/Stage/ElectroMagnetSet"),
]
MAGNET_KEYS = {"normal": 4, "weak": 10, "strong": 11, "rail": 13, "push": 14, "set": 17}


def vec(x, y, z):
    return {"x": int(round(x * 1000)), "y": int(round(y * 1000)), "z": int(round(z * 1000))}


class Stage:
    def __init__(self, number, idea, timer, skins=None):
        self.number = number
        self.idea = idea
        self.timer = timer
        self.skins = skins or []
        self.objs = []
        self.magnets = 0
        self.kibbos = 0
        self.solution = []
        self.fewest = 0
        self.add(1, 0, 0, 0)

    def add(self, key, x, y, z, sx=1, sy=1, sz=1, ry=0):
        self.objs.append({"k": key, "p": vec(x, y, z), "s": vec(sx, sy, sz), "r": vec(0, ry, 0)})
        return self

    def course(self, width=10, length=20, z0=-4):
        """Ground from z0 to z0 + length, x from -width/2 to width/2, walled."""
        zc = z0 + length / 2
        self.add(2, 0, 0, zc, width, 1, length)
        self.add(7, -width / 2 - 0.25, 0, zc, 0.5, 1, length)
        self.add(7, width / 2 + 0.25, 0, zc, 0.5, 1, length)
        self.add(7, 0, 0, z0 - 0.25, width + 1, 1, 0.5)
        self.add(7, 0, 0, z0 + length + 0.25, width + 1, 1, 0.5)
        return self

    def kibbo(self, x, z):
        self.kibbos += 1
        return self.add(3, x, 0, z)

    def magnet(self, x, z, kind="normal"):
        """Strong electromagnets stand larger, weak ones smaller."""
        self.magnets += 1
        size = {"normal": 1.0, "weak": 0.85, "strong": 1.2, "rail": 1.0, "push": 1.2, "set": 1.0}[kind]
        return self.add(MAGNET_KEYS[kind], x, 0, z, size, size, size)

    def finish(self, x, z, ry=0, sx=1):
        """sx narrows (or widens) the 4-wide finish."""
        return self.add(5, x, 0, z, sx=sx, ry=ry)

    def coin(self, x, z):
        return self.add(6, x, 0, z)

    def bomb(self, x, z):
        return self.add(8, x, 0, z)

    def block(self, x, z, sx, sz):
        """An obstacle (it thumps when a character hits it)."""
        return self.add(9, x, 0, z, sx, 1, sz)

    def wall(self, x, z, sx, sz):
        return self.add(7, x, 0, z, sx, 1, sz)

    def iron(self, x, z, ry=0):
        """An iron plate (1.8 wide, 0.9 deep; ry=90 turns it along the
        course): pulled like a character by every electromagnet that is on,
        from the first tap; it pushes and blocks, and counts for nothing."""
        return self.add(15, x, 0, z, ry=ry)

    def maglev(self, x, z):
        """A floating sled (1.5 square): pulled like a character, but it
        hovers, so it coasts on far after a pull stops and even the set
        electromagnet moves it."""
        return self.add(16, x, 0, z)

    def portal(self, x, z, ry=0):
        return self.add(12, x, 0, z, ry=ry)

    def solve(self, steps):
        self.solution = [[m, w] for m, w in steps]
        return self

    def document(self):
        # The accessories' keys (15 on) are listed only in the stages that use them.
        used = {o["k"] for o in self.objs}
        ds = "|".join(f"{k};{p if p else 'Prefabs/Stage/Stage%d' % self.number}" for k, p in DICT
                      if k <= 14 or k in used)
        doc = {"l": f"Stage {self.number}", "ds": ds, "objs": self.objs, "solution": self.solution}
        if self.fewest:
            # The fewest taps zorvane-solve finds (zorvane-solve N --near-stored
            # confirms none fewer on the 0.05 s grid); zorvane-verify holds
            # the stored solution to it.
            doc["fewest"] = self.fewest
        return doc

    def template(self):
        skins = list(self.skins)
        defaults = ["VIKING_RED", "BEAR", "KING_BLUE", "STUDENT_GREEN", "BOY_RED", "PUNKBOY_GREEN"]
        while len(skins) < self.kibbos:
            skins.append(defaults[(self.number + len(skins)) % len(defaults)])
        return {"name": f"Stage{self.number}",
                "components": [{"type": "Stage", "timer": self.timer, "skinKibbo": skins}]}

    def write(self, assets):
        os.makedirs(os.path.join(assets, "Data/Map/default"), exist_ok=True)
        os.makedirs(os.path.join(assets, "Resources/Prefabs/Stage"), exist_ok=True)
        with open(os.path.join(assets, "Data/Map/default", f"{self.number}.txt"), "w") as f:
            json.dump(self.document(), f, separators=(",", ":"))
        with open(os.path.join(assets, "Resources/Prefabs/Stage", f"Stage{self.number}.json"), "w") as f:
            json.dump(self.template(), f, indent=2)
            f.write("\n")
