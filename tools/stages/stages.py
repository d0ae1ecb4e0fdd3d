#!/usr/bin/env python3
"""The thirty shipped stages. Run from the repository root to write
assets/Data/Map/default/N.txt and assets/Resources/Prefabs/Stage/StageN.json;
then check them with build/<preset>/tools/zorvane-verify.

Each stage teaches or combines the ideas listed in docs/levels.md. The course
is 10 wide (x -5..5) and 20 long (z -4..16) unless a stage says otherwise;
the camera looks up the course from below z = -4.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stagelib import Stage  # noqa: E402

STAGES = {}


def stage(n, idea, timer, skins=None):
    s = Stage(n, idea, timer, skins)
    STAGES[n] = s
    return s


def corner_portal(s, x=-3.6, z=-2.6):
    """The stage's portal, out of the way behind the start."""
    s.portal(x, z)


# 1: the tutorial - one character, one electromagnet, no countdown.
s = stage(1, "Tap the electromagnet: it pulls the character into the finish", 60, ["VIKING_RED"])
s.course()
s.kibbo(0, 0)
s.coin(0, 3); s.coin(0, 4.5)
s.finish(0, 8)
s.magnet(0, 12)
corner_portal(s)
s.solve([(0, 0.0)])

# 2: several characters - one pull brings them all.
s = stage(2, "Several characters: one pull brings them all", 45, ["BEAR", "KING_BLUE"])
s.course()
s.kibbo(-1.5, 0); s.kibbo(1.5, 0)
s.coin(-1, 4); s.coin(1, 4)
s.finish(0, 9)
s.magnet(0, 13)
corner_portal(s, 3.6)
s.solve([(0, 0.0)])

# 3: choose the right one of two - the strong one drags the bomb in.
s = stage(3, "Two electromagnets: the strong one drags the bomb into the finish", 45, ["STUDENT_GREEN"])
s.course()
s.kibbo(1, 0)
s.bomb(-2, 4.5)
s.coin(-0.5, 5.5)
s.finish(-1, 9)
s.magnet(3.5, 13, "strong")
s.magnet(-3.5, 13)
corner_portal(s)
s.solve([(1, 0.0)])

# 4: a sequence of two - round the block.
s = stage(4, "A sequence: round the block, then home", 45, ["BOY_RED"])
s.course()
s.kibbo(0, 0)
s.block(0.5, 5, 7, 0.6)
s.coin(-3.8, 3); s.coin(-2.5, 8)
s.finish(0, 10)
s.magnet(0, 14)
s.magnet(-4.3, 6.5)
corner_portal(s, 3.6)


def around(s, m=1, block_z=5.0, finish_z=10.0, side_z=6.5, extra_coins=(), kind="normal"):
    """A block across the way to the finish: pull the character round its
    end first (m = 1: round the left end, -1: the right). Weak
    electromagnets make the same way slow, for a countdown that presses."""
    s.course()
    s.block(0.5 * m, block_z, 7, 0.6)
    s.finish(0, finish_z)
    s.magnet(0, finish_z + 4, kind)
    s.magnet(-4.3 * m, side_z, kind)
    for x, z in extra_coins:
        s.coin(x * m, z)


def gate(s, m=1, gate_z=5.0, finish_x=0.0, kind="strong"):
    """A wall across the course whose only gap is the portal: a body passes
    its gate only while every electromagnet is off, coasting."""
    s.course()
    s.portal(0, gate_z)
    s.wall(-3.1, gate_z, 3.8, 0.5)
    s.wall(3.1, gate_z, 3.8, 0.5)
    s.finish(finish_x * m, gate_z + 4.5)
    s.magnet(finish_x * m, gate_z + 8.5, kind)


def gate_round(s, m=1):
    """Through the portal's gate, then round a block: the strong pull that
    carries the character through the gate leaves it against the block."""
    s.course(10, 22, -4)
    s.portal(0, 2)
    s.wall(-3.1, 2, 3.8, 0.5)
    s.wall(3.1, 2, 3.8, 0.5)
    s.block(0.5 * m, 9, 7, 0.6)
    s.finish(0, 13.5)
    s.magnet(0, 16.8, "strong")
    s.magnet(-4.3 * m, 10.5)


# 5: the weight gate - only a strong electromagnet moves a bomb.
s = stage(5, "Bombs are heavy: only the strong electromagnet drags them", 50, ["KING_BLUE"])
around(s, 1)
s.kibbo(0, 0)
s.bomb(0, 8.2)
s.magnet(2.5, 14, "strong")
corner_portal(s, 3.6)

# 6: the portal gate - coast through with every electromagnet off.
s = stage(6, "The portal's gate lets a body through only while every electromagnet is off", 45, ["PUNKBOY_GREEN"])
gate(s)
s.kibbo(0, 0)
s.coin(0, 2.5)

# 7: round the block, mirrored, with two characters.
s = stage(7, "Round the block, mirrored: the other end", 45)
around(s, -1, extra_coins=[(3.5, 2.5)])
s.kibbo(0, 0)
corner_portal(s)

# 8: coins worth a detour: the way round the far end of the block collects them.
s = stage(8, "Coins worth a detour", 45)
around(s, 1, extra_coins=[(-4.2, 2), (-4.2, 3.6), (-3.2, 8.2), (-1.6, 9.2)])
s.kibbo(0.5, -0.5)
corner_portal(s, 3.6)


def dimmer(s, m=1, bomb=True, coins=()):
    """The character must slip past the bomb: the strong electromagnet alone
    drags the bomb home, with the other one on as well it only pulls the
    character (two on at once pull weaker, the later one most)."""
    s.course()
    s.kibbo(-3 * m, 0)
    if bomb:
        s.bomb(0.5 * m, 8)
    s.block(-1.5 * m, 5, 7, 0.6)
    s.finish(0.5 * m, 11)
    s.magnet(4.3 * m, 3)
    s.magnet(0.5 * m, 14.5, "strong")
    for x, z in coins:
        s.coin(x * m, z)


# 9: the dimmer.
s = stage(9, "Two electromagnets on at once pull weaker: the strong one then leaves the bomb", 45)
dimmer(s)
corner_portal(s)

# 10: the portal gate with a bomb waiting behind it.
s = stage(10, "Through the gate, past the bomb", 40)
gate(s, 1, gate_z=4.5, finish_x=1.5)
s.kibbo(0, -1)
s.bomb(-2.5, 7.5)
s.coin(1, 7)

# Later stages combine the ideas; each has its own layout of the same parts.
s = stage(11, "Weight gate, mirrored: the strong one on the left", 45)
around(s, -1, extra_coins=[(3.4, 3.2)])
s.kibbo(0, 0)
s.bomb(0, 8.2)
s.magnet(-2.5, 14, "strong")
corner_portal(s)

s = stage(12, "The gate, finish to the left", 40)
gate(s, -1, gate_z=4.5, finish_x=1.5)
s.kibbo(0, -1)
s.coin(0, 1.5); s.coin(-1.2, 7.2)

s = stage(13, "The dimmer with two characters", 45)
dimmer(s, -1, coins=[(-2, 2), (3.2, 8.5)])
s.kibbo(3, -1.5)
corner_portal(s, 3.6)

s = stage(14, "Round the block with weak electromagnets: slow, and the clock runs", 45)
around(s, 1, block_z=5.5, finish_z=10.5, side_z=7, extra_coins=[(-4.2, 5)], kind="weak")
s.kibbo(0, 0)
corner_portal(s, 3.6)

s = stage(15, "The gate with two bombs behind it", 40)
gate(s, 1, gate_z=4.5, finish_x=1.5)
s.kibbo(0, -1)
s.bomb(-2.5, 7.5); s.bomb(4.2, 5.4)

s = stage(16, "The dimmer without a coin to spare", 45)
dimmer(s, 1, coins=[(-3, 3.2), (2.5, 9)])
corner_portal(s, 3.6)

s = stage(17, "Through the gate, then round the block", 45)
gate_round(s, 1)
s.kibbo(0, -2.5)
s.coin(0, 4.5); s.coin(-3.6, 12)

s = stage(18, "Through the gate and round, started to the left", 40)
gate_round(s, 1)
s.kibbo(-0.3, -2.5)
s.coin(-0.2, 0); s.coin(-4, 10.5); s.coin(-1, 12.6)

s = stage(19, "Weight gate with the bomb to one side", 45)
around(s, 1, extra_coins=[(-3.6, 3.5), (-2.4, 8.4)])
s.kibbo(0.5, 0)
s.bomb(1, 8.2)
s.magnet(2.5, 14, "strong")
corner_portal(s, 3.6)

s = stage(20, "Through the gate and round the right end, coins by the wall", 40)
gate_round(s, -1)
s.kibbo(0.3, -2.5)
s.coin(4.2, 8); s.coin(4.2, 11); s.coin(0, 4)

s = stage(21, "The dimmer, the bomb nearer home", 45)
dimmer(s, 1, coins=[(4, 6)])
s.bomb(3.5, 12.5)
corner_portal(s)

s = stage(22, "Weak electromagnets round the right end, coins on the way", 45)
around(s, -1, block_z=5, finish_z=10, side_z=6.5, extra_coins=[(4.2, 2.2), (3.2, 8), (1.8, 9.2)], kind="weak")
s.kibbo(-0.5, -0.5)
corner_portal(s, -3.6, -3)

s = stage(23, "Through the gate and round, a coin behind the block", 40)
gate_round(s, 1)
s.kibbo(0.3, -2.5)
s.coin(0, 10.2); s.coin(-3.8, 7)

s = stage(24, "Weight gate, the bomb right before the finish", 45)
around(s, -1, extra_coins=[(-2.8, 2.2)])
s.kibbo(-0.5, 0)
s.bomb(-0.8, 8.3)
s.magnet(-2.5, 14, "strong")
corner_portal(s, 3.6, -3)

s = stage(25, "Through the gate and round the right end, started low", 40)
gate_round(s, -1)
s.kibbo(-0.3, -2.8)
s.coin(3.5, 6); s.coin(2.5, 12.5)

s = stage(26, "The dimmer with coins on both sides", 45)
dimmer(s, -1, coins=[(-4, 1.5), (-1.5, 9.5), (2, 12.5)])
corner_portal(s)

s = stage(27, "Through the gate, then round the right end", 45)
gate_round(s, -1)
s.kibbo(0, -2.5)
s.coin(3.6, 12); s.coin(1.5, 14.5)

s = stage(28, "Through the gate and round: the last gate", 40)
gate_round(s, 1)
s.kibbo(0, -3)
s.coin(0, 1); s.coin(0, 3); s.coin(-3.6, 9)

s = stage(29, "The dimmer, the character started high", 45)
dimmer(s, 1, coins=[(-3.5, 2.5)])
s.bomb(-3.8, 12)
corner_portal(s, 3.6)

# 30: the last stage: the weight gate with a second bomb.
s = stage(30, "Everything at once: round the block past two bombs", 40)
around(s, 1, extra_coins=[(-4.2, 3), (-3, 8.5), (-1.5, 9.3)])
s.kibbo(0, 0)
s.bomb(0, 8.2); s.bomb(4, 12)
s.magnet(2.5, 14, "strong")
corner_portal(s, 3.6)


HERE = os.path.dirname(os.path.abspath(__file__))
SOLUTIONS = os.path.join(HERE, "solutions.json")


def apply_solutions():
    """Stored solutions (found by zorvane-solve, kept in solutions.json) go
    into the stage files; from stage 10 on the countdown is set so that the
    solution uses about 60% of it."""
    import json
    import math
    found = json.load(open(SOLUTIONS)) if os.path.exists(SOLUTIONS) else {}
    for n, st in STAGES.items():
        entry = found.get(str(n))
        if entry:
            # The last tap's seconds run until the stage is won.
            steps = [list(step) for step in entry["solution"]]
            before = sum(w for _, w in steps[:-1]) + 2 * len(steps) / 60.0
            steps[-1][1] = math.ceil((entry["seconds"] - before) * 10 + 2) / 10.0
            st.solve(steps)
        if entry and n >= 10:
            st.timer = int(math.ceil(entry["seconds"] / 0.6))


if __name__ == "__main__":
    root = os.path.abspath(os.path.join(HERE, "..", ".."))
    only = [int(a) for a in sys.argv[1:]]
    apply_solutions()
    for n, st in sorted(STAGES.items()):
        if not only or n in only:
            st.write(root)
