#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes docs/levels.md: each stage's idea with its stored solution's taps
and time, the countdown, and (when given a zorvane-solve benchmark log) the
solver's time (else the figures kept from the last log in
solver-figures.json): the difficulty curve as a designer reads it.
  tools/stages/levels-doc.py [--out FILE] [bench_tools --benchmark_filter=Solve output]"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
# --out FILE writes the document elsewhere (default: docs/levels.md).
OUT = os.path.join(HERE, "..", "..", "docs", "levels.md")
if "--out" in sys.argv:
    at = sys.argv.index("--out")
    OUT = sys.argv[at + 1]
    del sys.argv[at:at + 2]
import stages  # noqa: E402

stages.apply_solutions()
found = json.load(open(os.path.join(HERE, "solutions.json")))
# The solver's figures per stage come from a benchmark log when one is
# given and are kept in solver-figures.json, so that the document can be
# written again without running the benchmark.
FIGURES = os.path.join(HERE, "solver-figures.json")
solver = {}
if len(sys.argv) > 1:
    for line in open(sys.argv[1]):
        m = re.search(r"BM_SolveStage/(\d+)/\S+\s+([0-9.]+) s .*found=(\d)", line)
        if m:
            taps = re.search(r"taps=(\d+)", line)
            played = re.search(r"seconds_played=([0-9.]+)", line)
            solver[int(m.group(1))] = (float(m.group(2)), m.group(3) == "1",
                                       int(taps.group(1)) if taps else 0,
                                       float(played.group(1)) if played else 0.0)
    kept = {str(n): {"wall": t, "found": ok, "taps": k, "played": p} for n, (t, ok, k, p) in solver.items()}
    with open(FIGURES, "w") as f:
        json.dump(kept, f, indent=1, sort_keys=True)
        f.write("\n")
elif os.path.exists(FIGURES):
    for n, e in json.load(open(FIGURES)).items():
        solver[int(n)] = (e["wall"], e["found"], e["taps"], e["played"])

# The verifier's report (zorvane-verify --json > tools/stages/verifier-report.json).
REPORT = os.path.join(HERE, "verifier-report.json")
checks = {}
if os.path.exists(REPORT):
    for r in json.load(open(REPORT)):
        checks[r["stage"]] = r


def verdict(r):
    """The verifier's checks on one stage, in a few words."""
    if not r:
        return ""
    parts = [f"{r['tried']} cheap tries, " + (f"fewest win {r['cheapest']}" if r["cheapest"] else "none won")]
    if r["bombMatters"]:
        parts.append("bomb matters")
    if r["withoutShutdown"]:
        parts.append("no button: " + r["withoutShutdown"].split(":")[0])
    for note in r["notes"]:
        parts.append("KNOWN: " + note.split(": ", 1)[1].split(" (")[0].split(":")[0])
    if not r["ok"]:
        parts.append("FAIL")
    return "; ".join(parts)


HEAD = """# Levels

The thirty stages, one idea at a time, then combined. The stage files are
written by `tools/stages/stages.py` (the source of truth: edit it, run it from
the repository root) and checked by `zorvane-verify`; stored solutions come
from `zorvane-solve` and live in `tools/stages/solutions.json` and in each
stage file's `solution` member. From stage 10 on the countdown is set so
that the stored solution uses about half of it.

## The force law as it plays

Measured headless on the real engine (`zorvane-solve N --play SCHEDULE
--trace 0.25` prints the bodies' positions):

- A pull does not weaken with distance: under one electromagnet a character
  speeds up straight at it until something stops it; drag (0.8) caps the
  speed. Normal (24): a character reaches about 1.7 m/s and stops within
  about a metre once the pull ends. Strong (40): about 6-7 m/s, and it coasts
  some 3 m. Weak (20): under 1 m/s.
- Weight gate: friction holds a 2 kg bomb against anything below strength
  about 29, so only strong electromagnets (blue, larger) move bombs;
  characters (1 kg) move from about 16 up.
- Dimmer: two electromagnets on at once give a running average in which the
  later-listed one weighs most and the sum is weaker; two normal ones on
  together hold a character still, a strong one with a normal one moves a
  character but leaves a bomb.
- Portal gate: the portal's gate passes bodies only in the layer the portal
  gives them while every electromagnet is off; a character must be switched
  loose before the trigger and coast through: a normal pull's coast (about
  a metre) carries it through when released just in front of the gate, a
  strong one's from further off.
- Push (north electromagnet, 40): like poles push a character straight away
  from it. The characters' magnets wake the first time a pulling
  (south) electromagnet is switched on and stay awake, so a push does
  nothing before the first pull and goes on pushing with every pull off -
  which also leaves the portal's gate open. Listed after the pulls, it
  outweighs them in the running average.
- Null rail (one-coil rail electromagnets, 32): two switched on together
  pull a character onto the line between them and hold it there (on the
  line their pulls cancel); one alone pulls like any other. Strength 32 also
  drags a bomb, slowly.
- Shutdown: the button switches every pulling electromagnet off in one
  touch, so a character driven by two of them coasts on straight; switched
  off one after the other, the one left on turns it for a moment.
- Casings are round, like the model: a character pulled up against an
  electromagnet stays there while that one pulls, and the next pull from
  elsewhere rolls it round the casing and on (stage 4: hold the left one
  until the character touches it, then the top one brings it home).
- Iron (the plate whose filings `IronManager` lays out, 1.2 kg): every
  electromagnet that is on pulls it like a character, from the first tap;
  too weak a pull to act on anything itself, it blocks and shoves. A plate
  wider than a gap seals it while a pull presses it in.
- Floating sled (`MagLev`, nine magnets at a character's strength on 9 kg,
  no gravity): no friction, so a weak pull alone gets it to several m/s and
  it glides on long after the pull stops, shoving what it meets; the
  portal's gate stops it.
- Set electromagnet (`MagnetForceSetter` at 12, the gauge on top): too weak
  to move a character (about 1.2 N against some 2 N of friction), a bomb
  or iron, yet switching it on wakes the characters' magnets (and closes
  the gate) like any pull, and it counts in the running average.

## The curve

Solver: wall time of `zorvane-solve` with its defaults (up to 6 taps, a
decision every 0.25 s, 24 states kept per number of taps by nearness to
home and besides them the best of each sequence of taps, a wider search
for a tap fewer within 12000 decisions in all, every core; machine shared
and loaded: `bench_tools --benchmark_filter=Solve`), then the fewest taps
it found and its play time to the win; "(none)" where it finds nothing.

Taps: the fewest taps `zorvane-solve N --max-taps 7` finds (decisions every
0.25 s); the stored solution is the solver's, each wait then moved to the
middle of the range of waits that still win, so that a player's timing need
not be exact (stage 10 keeps the far way round with all three coins, in as
many taps as the solver's near way). Marked * where a stored solution was
found by hand because the solver found none.
Time: play time of the stored solution to the win.
Fewest: the fewest taps, confirmed by `zorvane-solve N --near-stored` (no win
with a tap fewer on a 0.05 s grid, taps within 0.3 s of the stored ones;
each stage under 7 s) and recorded in the stage file as `fewest`, which
`zorvane-verify` holds the stored solution to.
Checks: `zorvane-verify` (see tools/stagelab/Verify.h) - how many simple
schedules its search for cheap wins played (each electromagnet held from
every 0.05 s, the shutdown alone, every ordered pair, pulse and
all-on-then-off up to 3 s; only shapes with fewer taps than the stored
solution, all of them where there is a bomb) and the fewest taps among
those that won; for a bomb, that some schedule winning without it loses
with it; for a solution with the shutdown button, what the solver finds
without it. KNOWN marks a fault on the verifier's list of stages still to
be rebuilt (`KnownFaults`, `KnownRepeats` in tools/stagelab/Verify.cpp).

| Stage | Idea | Electromagnets | Characters | Bombs | Taps | Fewest | Time (s) | Countdown (s) | Used | Checks |%s
|---|---|---|---|---|---|---|---|---|---|---|%s
"""
bombs = {n: sum(1 for o in st.objs if o["k"] == 8) for n, st in stages.STAGES.items()}
extra_head = " Solver (s) | Solver taps | Solver time (s) |" if solver else ""
extra_rule = "---|---|---|" if solver else ""
out = HEAD.replace("|%s\n|---|---|---|---|---|---|---|---|---|---|---|%s",
                   "|" + extra_head + "\n|---|---|---|---|---|---|---|---|---|---|---|" + extra_rule)
for n, st in sorted(stages.STAGES.items()):
    e = found.get(str(n), {})
    taps = len(e.get("solution", []))
    secs = e.get("seconds", 0.0)
    hand = "*" if e.get("by") == "hand" and n != 10 else ""
    limit = "none" if n == 1 else str(st.timer)
    used = "" if n == 1 else f"{100 * secs / st.timer:.0f}%"
    fewest = e.get("fewest", "")
    row = (f"| {n} | {st.idea} | {st.magnets} | {st.kibbos} | {bombs[n]} | {taps}{hand} | {fewest} | {secs:.1f} |"
           f" {limit} | {used} | {verdict(checks.get(n))} |")
    if solver:
        t, ok, solver_taps, played = solver.get(n, (0.0, False, 0, 0.0))
        if ok:
            row += f" {t:.1f} | {solver_taps} | {played:.1f} |"
        else:
            row += f" {t:.1f} (none) | | |"
    out += row + "\n"
out += """
## Where each idea is taught

- One tap, one pull: 1. Several characters: 2. Choosing the right one of
  two: 3 (the wrong, strong one drags the bomb in). A sequence of two round
  a block: 4. Pushing with a like pole: 5 (pull it aside, then push it up
  the lane). The weight gate: 6 (the strong one's straight way past the
  short block would bring the character, but drags the bomb in first). The
  dimmer: 7. The null rail: 8 (the third
  electromagnet, listed last, outweighs the pair when all are on). The
  portal gate: 9. Coins worth a detour: 10 (the near way round the block is
  as quick, the far one has the coins). The shutdown button as a tool: 11
  (used twice: the rail pair drives two characters in line at a gate a
  character wide, and each release lets only the front one coast
  through). A countdown that
  presses: from 10 on every countdown is about twice the stored
  solution; weak electromagnets make it felt in 12, 18 and 23.
- The accessories, each alone: iron (16: the plate seals the only gap
  while the finish's electromagnet pulls; the side one slides it away
  first, a block holding the character at the gap), the set electromagnet
  (17: it wakes the character without moving it, so the push drives it
  straight home; the strong one wakes it too but throws it off the line),
  the floating sled (18: a weak pull leaves the character too slow to coast
  through the gate; the sled, let go on the run, shoves it through).
- Combined, in rising order of taps: the rail round a block (13), the
  dimmer with two characters (14), the weight gate with the bomb at the
  finish's edge (15: the strong way home drags it in first, so round the
  block on the normal one, the side one off first), out of the pocket with
  the push (20, 23), three pulls left on to line the character up over
  the push, then the button, which drops every pull and leaves the push on
  (19: the push, listed first, is dimmed to nothing while any pull is on;
  with all three off at once the gate opens and the push alone drives the
  character out of its pocket, through the gate and home), the push at the
  gate (21), the same three pulls and the button with a bomb beyond the
  gate that the push drives home too (24: the pulls drag the bomb against
  the gate's wall; once the button leaves the push alone it drives the
  bomb at the finish faster than the character, so the weak one above the
  finish goes on as soon as the character is through the gate, dimming
  the push: the bomb stops and the character is pulled home), the strong one
  dimmed by both rail magnets and all three switched off at the gate by the
  button (22: the strong one alone, or with one rail magnet, drags the bomb
  at the finish's edge in; the rail magnet on the bomb's far side pulls it
  in at once, so the near one first), two characters in two capped lanes
  (25: every pull moves both alike, so a lane's cap holds one while the
  other gets out, and the finish lies on the way across), through the gate
  and round a block (26), round a block and then through an off-centre gate
  on the strong pull's coast (28: only from the block's end does the strong
  one point through the gap), the zig-zag through two gaps
  (27), the set electromagnet drawing the floating sled into the bomb on
  the one way home (29: the finish's pull alone makes the character shove
  the bomb in, and with the set one still on it is dimmed to nothing, so
  the set one goes off first), and the finale (30): the side electromagnet slides the
  iron plate out of the gate's gap (the three at the top would press it
  in), then 22's dimmed strong one and the button at the gate, with a
  second bomb on the finish's left edge that the right rail magnet alone
  draws in, so that all three stay on until the release.

## Open points

- Nothing is left in `KnownFaults` or `KnownRepeats`: every stage passes
  every check on its own.
- Stages 22 and 30 need the button: three pulls (two rail magnets and the
  strong one they dim) are on at the moment of letting go in front of the
  gate, so switching them off by hand costs two taps more, and for 22 the
  solver finds no win without the button in one tap more than the stored
  solution. Stage 30 with one bomb was won by the solver, keeping a place
  for taps that only prepare, in 4 taps without the button
  (`[[3,2.00],[1,0.25],[3,1.00],[1,0.00]]`: the side electromagnet aims
  the character, then the right rail magnet alone brings it to the gate);
  its second bomb, on the finish's left edge, is drawn in by the right
  rail magnet alone in under a second, so that schedule now loses, and
  neither the verifier (up to 7 taps) nor the solver (up to 6) finds a
  win without the button. Stage 11, which the solver used to win in 4
  with `--refine 16000` (`[[1,0.25],[0,2.50],["shutdown",0.75],[1,0.00]]`),
  now has its back character 7.6 m behind the front one instead of 9.1:
  `--refine 16000` (and 40000) finds nothing under the 6 stored. Their
  bomb decides too: the stored solution without the rail
  magnet that is tapped first (22) or second (30), the strong one then
  dimmed by one rail magnet only, wins with the bomb taken away and drags
  it in with it there.
- The portal's gate gives its layer to a body that is inside its zone
  (about two metres either side of the gate) at any moment every pull is
  off, and the body keeps it while it stays inside: one that comes to rest
  against the gate, with everything then switched off and a pull switched
  on again, goes through. So a stage cannot count on "coasting through"
  alone; two characters pressed against the gate pass on one shutdown.
- The verifier credits a bomb only with schedules it still plays when the
  stage is decided: a bomb that goes in before a search shape's second tap
  ends that shape's play early, so it counts for nothing there (stages 22
  and 30 are credited through the stored solution with one step left
  out, which is played whole).
- Without the button, two electromagnets switched off one right after the
  other (two frames apart) are as good as the shutdown: a stage needs the
  button (two taps more without it) only where three pulling
  electromagnets must go off at once, or two pairs at two moments.
- The bomb decides in 3 (the strong one's pull would bring the character
  home too, but the bomb in its way goes in first), 6 (the same, round the
  short block's end), 7 and 14 (the short
  block leaves the strong one alone a way round it, and the bomb on that
  way goes in first: only the dimmed pair wins). Stage 24 had one pull on
  at the release, as quickly switched off by hand as by the button (its
  stored solution with the weak electromagnet tapped instead of the button
  won too, the press 0.05-0.15 s later), which the search without the
  button, on its 0.25 s grid, did not reach and the verifier's play of the
  stored solution with the button's pulls switched off by hand does; a
  second pull on would cost only one tap more by hand. It now releases
  three pulls at once (eight taps by hand against six; the search without
  the button finds no win in seven), and its bomb decides when the last
  pull goes on.
- Stages 11 and 22 keep their need for the button on a fine margin:
  11 (measured with its back character at z = -5.5) with its finish
  0.5-0.9 m nearer the gate (which widens its last release to about
  0.35 s) is won without the button in five taps; 22
  with its bomb 5 cm further from the finish is won without the button
  in five, 10 cm further in four (both rail magnets alone bring the
  character, and only their slow drag on the bomb stops them).
- The bomb decides in 15 too: with the side electromagnet off, the strong
  one would bring the character home, but the bomb at the finish's edge
  goes in first.
- Stage 11 needs the button twice: each of its two releases switches both
  rail magnets off, so without the button it costs eight taps against six
  (the search without it finds no win in seven). A body passes the gate
  only if let go before the portal's trigger, some two metres in front of
  the gate, and coasting on through it: only a long run gives that speed,
  so the character behind, let go with the front one, stops short, and
  the gap, a character wide, keeps it from slipping through beside the
  one waiting at the gate. The one behind starts at z = -4, 7.6 m back:
  from z = -5.5 it came up fast enough to ram the front one, waiting
  against the closed gate, through it, and one release then let both in
  (four taps); the search found such a win from z = -3.5 too, none from
  -3 or -4, so this margin is fine as well.
- The accessories (`IronManager`'s iron plate, `MagnetForceSetter`'s set
  electromagnet, `MagLev`'s floating sled) come in one at a time in 16-18;
  of them only the iron plate comes back, in 30.
- Stage 19 needs the button: no way between its two cups takes fewer than
  three pulls (the rail magnet above the character's cup is the only one
  that lifts it out, or the push once the character is awake; the strong
  one on the left the only one that brings it across; the strong one at
  the bottom right the only one that takes it down into the push's pocket,
  and only from the left), and all three are on when it lies over the push,
  so by hand it costs two taps more (seven against five); the search
  without the button finds no win in six.
- Timing, measured by playing the stored solution with one wait shifted
  at a time on a 0.025 s grid (the later taps moving with it): stage 9's
  release in front of the gate wins over about 0.3 s (a long run from the
  back of the course brings the character up to full speed, and the
  finish starts just past the gate). In 24 the weak one's tap after the
  button wins over about 0.35 s (1.45-1.8 s after it: the character
  through the gate, the bomb not yet home), its other waits over a second
  or more. Stages 11, 22 and 30 still ask
  for more. A release at a gate wins over about 0.2-0.25 s in each of
  them (11: both releases). In 11 the first release wins over 0.4 s
  and more, the second over about 0.2 s, and the right rail magnet's
  first tap within about 0.15 s (1.3-1.45 s after the left one's). In 22
  and 30 the
  three taps at the top must come about a quarter of a second apart,
  each within about 0.05 s: the bomb stands 5 cm from the finish's edge,
  and the three on together pull it only just less than what holds it
  still, so once the rail magnets alone have set it moving nothing stops
  it. Those two need their bomb rebuilt, not retimed. 25 and 28 ask for
  about 0.3 s (25: when the left character is out; 28: letting go in
  front of the gate); the others win with every wait 0.2 s early or late.
- "Fewest" is the fewest the solver finds: a beam of states, not every
  schedule; on the 0.05 s grid only near the stored taps. The verifier's
  own search covers the simple shapes on the whole 0.05 s grid up to 3 s.
- The push and the null rail rely on the order of the running average (the
  push listed after the pulls, but first in 19, where any pull on must dim
  it to nothing; the rail pair before the third electromagnet); the stage
  files keep that order.
"""
open(OUT, "w").write(out)
