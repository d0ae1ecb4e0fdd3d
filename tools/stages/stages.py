#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The thirty shipped stages. Run from the repository root to write
assets/Data/Map/default/N.txt and assets/Resources/Prefabs/Stage/StageN.json;
then check them with build/<preset>/tools/zorvane-verify.

Each stage teaches or combines the ideas listed in docs/levels.md. The course
is 10 wide (x -5..5) and 20 long (z -4..16) unless a stage says otherwise;
the camera looks up the course from below z = -4.

The accessories (templates written by tools/stages/accessories.py; each is
introduced alone in 16-18 before later stages combine them):
- Iron: s.iron(x, z, ry=0) places an iron plate, 1.8 wide and 0.9 deep
  (ry=90 turns it along the course), its filings laid out by IronManager.
  Every electromagnet that is on pulls it like a character (1.2 kg, so a
  weak one barely moves it, the set one not at all), from the very first
  tap; it blocks gaps and shoves characters and bombs, and counts for
  nothing at the finish, the coins or the portal.
- Floating sled: s.maglev(x, z) places MagLev's sled, 1.5 square, hovering
  (no friction with the ground): pulled like a character, it coasts on
  far after the pull stops and rams what it meets; even the set
  electromagnet draws it. Its glowing track follows it on the ground.
- Force setter: s.magnet(x, z, "set") places an electromagnet whose
  MagnetForceSetter holds its strength at 12 (a gauge with the needle low):
  too weak to move a character, a bomb or iron, it still wakes the
  characters' magnets, shuts the portal's gate and dims the other pulls
  that are on with it (it counts in their running average).
Electromagnets, set ones included, are numbered in the order added.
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


def cup_and_pocket(s, finish):
    """19's course (24 adds to it): the character in a cup at the upper right,
    the push under a tall pocket open to the gate, and three pulls, the push
    listed first; then the gate's wall and the finish at `finish`."""
    s.course(10, 22, -6)
    s.wall(-1.2, -2.5, 0.4, 4.4); s.wall(1.2, -2.5, 0.4, 4.4); s.wall(0, -4.9, 2.8, 0.4)
    s.wall(2.2, 2.8, 0.4, 2.4); s.wall(4.6, 2.8, 0.4, 2.4); s.wall(3.4, 1.6, 2.8, 0.4)
    s.kibbo(3.4, 2.5)
    s.portal(0, 7)
    s.wall(-3.1, 7, 3.8, 0.5); s.wall(3.1, 7, 3.8, 0.5)
    s.finish(*finish)
    s.magnet(0.65, -5.4, "push")
    s.magnet(3.4, 6.0, "rail")
    s.magnet(-2.6, 1.6, "strong")
    s.magnet(4.3, -4.0, "strong")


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
s.bomb(0.6, 6.6)
s.coin(-0.6, 5)
s.finish(0, 9.5)
s.magnet(1.6, 13.5, "strong")
s.magnet(-2.6, 13.5)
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


def gate(s, m=1, gate_z=5.0, finish_x=0.0, kind="strong", finish_dz=4.5):
    """A wall across the course whose only gap is the portal: a body passes
    its gate only while every electromagnet is off, coasting."""
    s.course()
    s.portal(0, gate_z)
    s.wall(-3.1, gate_z, 3.8, 0.5)
    s.wall(3.1, gate_z, 3.8, 0.5)
    s.finish(finish_x * m, gate_z + finish_dz)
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


def dimmer(s, m=1, bomb=True, coins=(), block=(-1.5, 7)):
    """The character must slip past the bomb: the strong electromagnet alone
    drags the bomb home, with the other one on as well it only pulls the
    character (two on at once pull weaker, the later one most)."""
    s.course()
    s.kibbo(-3 * m, 0)
    if bomb:
        s.bomb(0.5 * m, 8)
    s.block(block[0] * m, 5, block[1], 0.6)
    s.finish(0.5 * m, 11)
    s.magnet(4.3 * m, 3)
    s.magnet(0.5 * m, 14.5, "strong")
    for x, z in coins:
        s.coin(x * m, z)


# 5: pushing with a like pole: the push magnet drives the character away
# from itself, but only while a pulling one is on.
s = stage(5, "Like poles push: pull it aside first, then the push drives it up the lane", 45, ["BOY_RED"])
s.course()
s.kibbo(0, 3.5)
s.block(0.5, 7, 5, 0.6)
s.coin(-4.4, 8.5)
s.finish(-3, 12)
s.magnet(-4.3, 3.5)
s.magnet(0, -2.5, "push")
corner_portal(s, 3.6)

# 6: the weight gate - only a strong electromagnet moves a bomb. The short
# block leaves the strong one a straight way past its end, and that way
# drags the bomb into the finish first; the normal one above the finish
# moves only the character.
s = stage(6, "Bombs are heavy: only the strong electromagnet drags them", 50, ["KING_BLUE"])
s.course()
s.block(-2, 5, 4.4, 0.6)
s.finish(0, 10)
s.magnet(0, 14)
s.magnet(2.5, 14, "strong")
s.magnet(-4.3, 6.5)
s.kibbo(0, 0)
s.bomb(0, 8.2)
corner_portal(s, 3.6)

# 7: the dimmer.
s = stage(7, "Two electromagnets on at once pull weaker: the strong one then leaves the bomb", 45,
          ["STUDENT_GREEN"])
dimmer(s, block=(-2.5, 5))
corner_portal(s)

# 8: the null rail - two one-coil magnets pull a character onto the line
# between them; the third one, listed last, outweighs them both.
s = stage(8, "Two rail magnets together pull straight between them", 45, ["BEAR"])
s.course()
s.kibbo(0, 0)
s.coin(0, 4)
s.finish(0, 9)
s.magnet(-4.3, 9, "rail")
s.magnet(4.3, 9, "rail")
s.magnet(4.3, 0.5)
corner_portal(s)

# 9: the portal gate - coast through with every electromagnet off. The long
# run from the back of the course gets the character up to full speed, and
# the finish starts just past the gate, so letting go anywhere in the last
# couple of metres before the gate carries it in (about 0.3 s to spare).
s = stage(9, "The portal's gate lets a body through only while every electromagnet is off", 45, ["PUNKBOY_GREEN"])
gate(s, finish_dz=2.8)
s.kibbo(0, -3)
s.coin(0, 2.5)

# 10: coins worth a detour: the block leaves a way round either end; the
# near one is quicker, the far one has the coins.
s = stage(10, "Coins worth a detour: the far way round has them", 45, ["KING_BLUE"])
s.course()
s.kibbo(1.5, -1)
s.block(0, 5, 5, 0.6)
s.finish(0, 10)
s.magnet(4.3, 6)
s.magnet(-4.3, 6)
s.magnet(0, 14)
s.coin(-1.6, 2); s.coin(-3.2, 4.2); s.coin(-3.6, 7.6)
corner_portal(s, 3.6)


def shut_gate(s, m=1, finish_z=11.0, rail_z=6.0):
    """Two rail magnets speed the character straight at the portal's gate;
    it passes only coasting with every electromagnet off at once (the
    shutdown button: one switched off before the other turns it into the
    wall), then the third one, off to the side, pulls it home. That one
    alone pulls it into the wall beside the gate."""
    s.course()
    s.portal(0, 4)
    s.wall(-3.1, 4, 3.8, 0.5)
    s.wall(3.1, 4, 3.8, 0.5)
    s.finish(2.5 * m, finish_z)
    s.magnet(-4.3, rail_z, "rail")
    s.magnet(4.3, rail_z, "rail")
    s.magnet(4.3 * m, finish_z + 2.5)


def pocket(s, m=1, kind="normal"):
    """The character sits in a pocket open towards the start: every pull
    holds it against a side, only the push from behind the pocket's end
    drives it out; then the pull alone takes it round to the finish."""
    s.course()
    s.wall(-1.2 * m, 8, 0.4, 4.4)
    s.wall(1.2 * m, 8, 0.4, 4.4)
    s.wall(0, 10.4, 2.8, 0.4)
    s.kibbo(0, 8.8)
    s.finish(3.25 * m, 7.5, sx=0.8)
    s.magnet(4.3 * m, 9.5, kind)
    s.magnet(0, 14.5, "push")


def rail_round(s, m=1):
    """A block stands on the straight way between the rail magnets' line and
    the start: one rail magnet alone pulls the character past its end, both
    together then draw it along the line into the finish."""
    s.course()
    s.kibbo(-1.5 * m, -1)
    s.block(0.8 * m, 4, 6, 0.6)
    s.finish(-1.2 * m, 10)
    s.magnet(-4.3 * m, 10, "rail")
    s.magnet(4.3 * m, 10, "rail")
    s.magnet(-4.3 * m, 1.5)


def push_gate(s, m=1):
    """The push magnet drives the character at the gate while the weak one
    keeps the characters' magnets live; the shutdown lets it coast through,
    the weak one then pulls it home."""
    s.course()
    s.portal(0, 5)
    s.wall(-3.1, 5, 3.8, 0.5)
    s.wall(3.1, 5, 3.8, 0.5)
    s.finish(2 * m, 11.5)
    s.magnet(4.3 * m, 14.5, "weak")
    s.magnet(0, -3, "push")


def slalom(s, m=1, kind="normal"):
    """Two blocks across the course from alternate sides: the character
    zig-zags through their gaps, one electromagnet per leg, switched in
    turn (the next on, the last off)."""
    s.course()
    s.kibbo(3 * m, -2)
    s.block(-1.5 * m, 2, 7, 0.6)
    s.block(1.5 * m, 7, 7, 0.6)
    s.finish(-2.5 * m, 12.5)
    s.magnet(4.3 * m, 4.5, kind)
    s.magnet(-4.3 * m, 6.2, kind)
    s.magnet(-2.5 * m, 15.5, kind)


def long_slalom(s, m=1):
    """Three blocks, four legs, on a longer course. The strong electromagnet
    on the third bend drags the bomb into the finish when it pulls alone;
    with the one before it still on it only moves the character."""
    s.course(10, 22, -6)
    s.kibbo(3 * m, -4.5)
    s.block(-1.5 * m, -1, 7, 0.6)
    s.block(2 * m, 4, 6, 0.6)
    s.block(-1.5 * m, 9, 7, 0.6)
    s.finish(3 * m, 13.5)
    s.magnet(4.3 * m, 1.5)
    s.magnet(-4.3 * m, 4.5)
    s.magnet(4.3 * m, 6.5, "strong")
    s.magnet(4.2 * m, 15.6)


def round_gate(s, m=1):
    """Round the end of a block on the side electromagnet, then through a
    gate set off the middle: only from the block's end does the strong pull
    point through the gap, and the character must be let go in front of
    the gate to coast through."""
    s.course()
    s.block(-1.5 * m, 1.5, 7, 0.6)
    s.portal(1.2 * m, 7.5)
    s.wall(-2.5 * m, 7.5, 5.0, 0.5)
    s.wall(3.7 * m, 7.5, 2.6, 0.5)
    s.finish(0.6 * m, 10.2)
    s.magnet(4.3 * m, 3)
    s.magnet(-1.8 * m, 15.5, "strong")


def two_lanes(s):
    """Two characters in lanes split by a long wall; each lane is capped
    short of the top and open on its outer side. The electromagnets stand
    left and right of the finish, level with it."""
    s.course()
    s.wall(0, 2.5, 0.4, 13)
    s.block(-1.6, 8.2, 2.8, 0.6)
    s.block(1.6, 8.2, 2.8, 0.6)
    s.kibbo(-2.5, -2)
    s.kibbo(2.5, -2)
    s.finish(0, 11)
    s.magnet(-4.3, 11.5)
    s.magnet(4.3, 11.5)
    corner_portal(s, -3.4, 14.9)


# 11: the shutdown button as a tool, used twice. The rail magnets beyond the
# gate pull both characters straight up the middle; a body passes the
# portal's gate only coasting with both off, and only from a long run, so
# one release lets the front character through while the one behind stops
# short; both rails on again for the second, then the button a second time
# (the last use: two seconds to win). The gap is a character wide, so the
# one behind cannot slip past the one waiting at the gate.
# The one behind starts at z = -4: from -5.5 it arrived fast enough to ram
# the one waiting at the gate through it, so that one release let both in
# (the search found such a four-tap win from -3.5 too, none from -3 or -4).
s = stage(11, "The shutdown button twice: one character through the gate, then the other", 45,
          ["STUDENT_GREEN", "BOY_RED"])
s.course(10, 24, -7)
s.portal(0, 10)
s.wall(-2.9, 10, 4.2, 0.5)
s.wall(2.9, 10, 4.2, 0.5)
s.magnet(-4.3, 15.5, "rail")
s.magnet(4.3, 15.5, "rail")
s.finish(0, 12.7)
s.kibbo(0, 3.6)
s.kibbo(0, -4.0)
s.coin(0, 6)

# 12: a countdown that presses: weak electromagnets are slow.
s = stage(12, "Round the block with weak electromagnets: slow, and the clock runs", 45, ["KING_BLUE"])
around(s, 1, block_z=5.5, finish_z=10.5, side_z=7, extra_coins=[(-4.2, 5)], kind="weak")
s.kibbo(0, 0)
corner_portal(s, 3.6)

s = stage(13, "Round the block on one rail magnet, then along the line", 45, ["KING_BLUE"])
rail_round(s, 1)
s.coin(-4, 4); s.coin(2, 10)
corner_portal(s, 3.6)

s = stage(14, "The dimmer with two characters", 45, ["BEAR", "KING_BLUE"])
dimmer(s, -1, coins=[(-2, 2), (3.2, 8.5)], block=(-2.5, 5))
s.kibbo(3, -1.5)
corner_portal(s, 3.6)

# 15: the bomb waits at the finish's edge: the strong electromagnet would
# bring the character home quicker, but drags the bomb in first; the
# normal one leaves the bomb where it is. The side one is listed last, so
# with it still on the others barely pull: it has to go off first.
s = stage(15, "The strong one drags the bomb home first: come round on the normal one", 45, ["BEAR"])
s.course()
s.block(0.5, 5, 7, 0.6)
s.finish(0, 10)
s.magnet(0, 14)
s.magnet(2.5, 14, "strong")
s.magnet(-4.3, 6.5)
s.coin(-3.6, 3.5); s.coin(-2.4, 8.4)
s.kibbo(0.5, 0)
s.bomb(1.5, 8.3)
corner_portal(s, 3.6)

# 16: iron - the electromagnets pull the iron plate too. The plate seals
# the only gap while the finish's electromagnet pulls; the side one slides
# it away first (the block holds the character in front of the gap).
s = stage(16, "Iron is pulled too: slide the iron plate out of the gap first", 45, ["STUDENT_GREEN"])
s.course()
s.wall(-2.8, 6, 4.4, 0.5); s.wall(2.8, 6, 4.4, 0.5)
s.iron(0, 5.2)
s.block(-1.0, 3.9, 0.8, 1.2)
s.kibbo(0, 3.6)
s.coin(0, 6.0); s.coin(0, 8)
s.finish(0, 10)
s.magnet(0, 14)
s.magnet(-4.3, 5.0)
corner_portal(s, 3.6)

# 17: the set electromagnet - its force setter holds it too weak to pull,
# yet switching it on wakes the character's magnet: then the push alone
# drives it straight home. The strong one wakes it too, but pulls it aside
# (listed last, it outweighs the push while both are on).
s = stage(17, "The electromagnet with the gauge only wakes the character: then the push drives it home", 45,
          ["VIKING_RED"])
s.course()
s.kibbo(0, 1)
s.coin(0, 4); s.coin(0, 7.5)
s.finish(0, 11, sx=0.75)
s.magnet(-4.3, 8, "set")
s.magnet(0, -2.5, "push")
s.magnet(4.3, 1.5, "strong")
corner_portal(s, -3.6)

# 18: the floating sled - it hovers, so it glides on after the pull stops.
# The weak pull leaves the character too slow to coast through the gate on
# its own; the sled, caught up and let go, shoves it through.
s = stage(18, "The floating sled glides on: let it go and it shoves the character through the gate", 45,
          ["BOY_RED"])
s.course()
s.portal(0, 5)
s.wall(-3.1, 5, 3.8, 0.5); s.wall(3.1, 5, 3.8, 0.5)
s.maglev(0, -1.2)
s.kibbo(0, 1.8)
s.coin(0, 3.4); s.coin(0, 7.5)
s.finish(0, 9.5)
s.magnet(0, 13.5, "weak")

# 19: the button leaves the push on. Three pulls take the character out of
# its cup (the rail magnet above it), across to the left (the strong one
# there; the rail magnet, listed before it, only dims it) and down into the
# push's pocket (the strong one at the bottom right, listed last, outweighs
# both and presses it against the pocket's right side, over the push). The
# push is listed first, so with any pull on it is dimmed to nothing; the
# button drops all three pulls at once, the gate opens and the push alone
# drives the character out of the pocket, through the gate and home. By
# hand the three pulls cost two taps more.
s = stage(19, "Three pulls line it up over the push; the button drops them all and leaves the push on", 45,
          ["VIKING_RED"])
cup_and_pocket(s, finish=(0, 12))
s.coin(0.8, 3.9); s.coin(0.65, 9.5)

s = stage(20, "Out of the pocket on the left, coins below it", 45, ["STUDENT_GREEN"])
pocket(s, -1)
s.coin(-0.5, 4.5); s.coin(-3.3, 5)
corner_portal(s, 3.6)

s = stage(21, "The push drives the character through the gate once the pull is off", 45, ["BOY_RED"])
push_gate(s, 1)
s.kibbo(0, 0)
s.coin(0, 3)

# 22: the strong one at the top would bring the character through the gate,
# but drags the bomb at the finish's edge in; with both rail magnets on as
# well (listed before it) it is dimmed and leaves the bomb, and the left rail
# magnet alone pulls the bomb straight in, so the right one goes on first.
# Three pulls are on in front of the gate: the button lets it coast through.
s = stage(22, "Dim the strong one with both rail magnets, then switch all three off at the gate", 45, ["BEAR"])
s.course()
s.portal(0, 5)
s.wall(-3.1, 5, 3.8, 0.5); s.wall(3.1, 5, 3.8, 0.5)
s.finish(0, 6.6, sx=1.45)
s.magnet(-3, 14, "rail")
s.magnet(3, 14, "rail")
s.magnet(0, 15, "strong")
s.kibbo(0, -3.4)
s.bomb(3.45, 6.3)
s.coin(0, 1)

s = stage(23, "Out of the pocket with a weak pull: the clock runs", 45, ["BOY_RED"])
pocket(s, 1, "weak")
s.coin(4, 3)
corner_portal(s)

# 24: the three pulls of 19 line the character up over the push, and the
# button leaves the push alone, but the pulls have dragged a bomb against
# the gate's wall, and the push drives it at the finish faster than the
# character. Once the character is through the gate the weak one above the
# finish goes on: it dims the push (listed first), the bomb stops and the
# character is pulled home. By hand the three pulls cost two taps more.
s = stage(24, "The push drives the bomb too: once through, pull before it gets home", 45, ["PUNKBOY_GREEN"])
cup_and_pocket(s, finish=(1.5, 14.0))
s.magnet(0.65, 15.3, "weak")
s.bomb(2.5, 9.5)
s.coin(0.8, 3.9); s.coin(0.65, 9.5)

# 25: two characters in two lanes, each lane capped at its top but for a
# gap on its outer side. Every pull moves both of them the same way: the
# left one brings the left character out while the right one waits under
# its lane's cap, and then the other way; the finish lies between the two
# electromagnets, on the way across.
s = stage(25, "Two lanes: every pull moves both, and a lane's cap holds one while the other gets out", 45,
          ["KING_BLUE", "BEAR"])
two_lanes(s)
s.coin(-4, 5.5); s.coin(4, 9.6)

s = stage(26, "Through the gate, then round the block", 45, ["PUNKBOY_GREEN"])
gate_round(s, 1)
s.kibbo(0, -2.5)
s.coin(0, 4.5); s.coin(-3.6, 12)

s = stage(27, "Zig-zag through two gaps, one electromagnet per leg", 45, ["KING_BLUE"])
slalom(s, 1)
s.coin(4, 1); s.coin(-1, 4.8); s.coin(-3.5, 9.5)
corner_portal(s, -3.6, -3)

# 28: round the block first, then the strong pull lines the character up on
# the gate from the block's end; let it go in front of the gate and its
# coast carries it through into the finish.
s = stage(28, "Round the block, then coast through the gate on the strong pull", 40, ["BOY_RED"])
round_gate(s, 1)
s.kibbo(-2.5, -2.5)
s.coin(4, 0); s.coin(2.6, 5)

# 29: the bomb sits on the one way home and no pull moves it; the set
# electromagnet cannot move the character either, but it draws the floating
# sled across the course, and the sled shoves the bomb out of the way.
s = stage(29, "The gauge draws only the floating sled: let it shove the bomb aside, then pull home", 45,
          ["VIKING_RED"])
s.course()
s.kibbo(0, 1)
s.bomb(0, 7)
s.maglev(-3.4, 7)
s.coin(0, 4); s.coin(0, 9)
s.finish(0, 11)
s.magnet(0, 14.5)
s.magnet(4.3, 7, "set")
corner_portal(s, 3.6, -3)

# 30: the last stage: the iron plate seals the gate's gap until the side
# electromagnet slides it away; the strong one alone drags the bomb in, so
# both rail magnets dim it; the button then switches all three off at the
# gate and the character coasts through into the finish. A second bomb on
# the finish's left edge is drawn in by the right rail magnet alone in
# under a second, so that one cannot bring the character by itself: all
# three must be on until the release, and by hand that is three taps.
s = stage(30, "Everything at once: slide the iron aside, dim the strong one with the rails, shut all three off at the gate", 45,
          ["VIKING_RED"])
s.course(10, 22, -6)
s.portal(0, 5)
s.wall(-3.1, 5, 3.8, 0.5); s.wall(3.1, 5, 3.8, 0.5)
s.iron(0, 3.4)
s.finish(0, 6.6, sx=1.45)
s.magnet(-3, 14, "rail")
s.magnet(3, 14, "rail")
s.magnet(0, 15, "strong")
s.magnet(-4.3, 5.9)
s.kibbo(0.8, -5)
s.bomb(3.45, 6.3)
s.bomb(-3.55, 7.0)
s.coin(0, -2); s.coin(-3.8, 3.5)


HERE = os.path.dirname(os.path.abspath(__file__))
SOLUTIONS = os.path.join(HERE, "solutions.json")


def apply_solutions():
    """Stored solutions (found by zorvane-solve, kept in solutions.json) go
    into the stage files; from stage 10 on the countdown is set so that the
    solution uses about half of it."""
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
            st.fewest = entry.get("fewest", 0)
        if entry and n >= 10:
            st.timer = int(math.ceil(entry["seconds"] / 0.5))


if __name__ == "__main__":
    args = sys.argv[1:]
    # --assets DIR writes into another asset folder (default: the repository's).
    assets = os.path.abspath(os.path.join(HERE, "..", "..", "assets"))
    if "--assets" in args:
        at = args.index("--assets")
        assets = args[at + 1]
        del args[at:at + 2]
    only = [int(a) for a in args]
    apply_solutions()
    for n, st in sorted(STAGES.items()):
        if not only or n in only:
            st.write(assets)
