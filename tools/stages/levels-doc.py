#!/usr/bin/env python3
"""Writes docs/levels.md: each stage's idea with its stored solution's taps
and time, the countdown, and (when given a zorvane-solve benchmark log) the
solver's time: the difficulty curve as a designer reads it.
  tools/stages/levels-doc.py [bench_tools --benchmark_filter=Solve output]"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import stages  # noqa: E402

stages.apply_solutions()
found = json.load(open(os.path.join(HERE, "solutions.json")))
solver = {}
if len(sys.argv) > 1:
    for line in open(sys.argv[1]):
        m = re.search(r"BM_SolveStage/(\d+)/\S+\s+([0-9.]+) s .*found=(\d)", line)
        if m:
            solver[int(m.group(1))] = (float(m.group(2)), m.group(3) == "1")

HEAD = """# Levels

The thirty stages, one idea at a time, then combined. The stage files are
written by `tools/stages/stages.py` (the source of truth: edit it, run it from
the repository root) and checked by `zorvane-verify`; stored solutions come
from `zorvane-solve` and live in `tools/stages/solutions.json` and in each
stage file's `solution` member. From stage 10 on the countdown is set so
that the stored solution uses about 60% of it.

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
  loose before the trigger and coast through. Only a strong pull gives the
  speed to coast the whole way.

## The curve

Solver: wall time of `zorvane-solve` (3 taps at most, 0.25 s grid, every
core, machine shared and loaded: `bench_tools --benchmark_filter=Solve`);
"(none)" where that search finds nothing and the stored solution was found
by hand with `zorvane-solve N --play`.

Taps: the fewest taps of the stored solution (found by the solver; stages
marked * by hand, the solver's sampled search finding none within 4 taps).
Time: play time of the stored solution to the win.

| Stage | Idea | Electromagnets | Characters | Bombs | Taps | Time (s) | Countdown (s) | Used |%s
|---|---|---|---|---|---|---|---|---|%s
"""
bombs = {n: sum(1 for o in st.objs if o["k"] == 8) for n, st in stages.STAGES.items()}
extra_head = " Solver (s) |" if solver else ""
extra_rule = "---|" if solver else ""
out = HEAD.replace("|%s\n|---|---|---|---|---|---|---|---|---|%s", "|" + extra_head + "\n|---|---|---|---|---|---|---|---|---|" + extra_rule)
for n, st in sorted(stages.STAGES.items()):
    e = found.get(str(n), {})
    taps = len(e.get("solution", []))
    secs = e.get("seconds", 0.0)
    hand = "*" if taps == 5 else ""
    limit = "none" if n == 1 else str(st.timer)
    used = "" if n == 1 else f"{100 * secs / st.timer:.0f}%"
    row = f"| {n} | {st.idea} | {st.magnets} | {st.kibbos} | {bombs[n]} | {taps}{hand} | {secs:.1f} | {limit} | {used} |"
    if solver:
        t, ok = solver.get(n, (0.0, False))
        row += f" {t:.1f}{'' if ok else ' (none)'} |"
    out += row + "\n"
out += """
## Where each idea is taught

- One tap, one pull: 1. Several characters: 2. Choosing the right one of two:
  3 (the wrong, strong one drags the bomb in). A sequence of two round a
  block: 4 (mirrored: 7). The weight gate: 5. The portal gate: 6 (with a bomb
  behind it: 10). Coins worth a detour: 8 (the coins lie round the far end of
  the block). The dimmer: 9. A countdown that presses: from 10 on; weak
  electromagnets make it felt in 14 and 22.
- Combined: through the gate and then round a block (17, 18, 20, 23, 25, 27,
  28: five taps, the longest solutions), the weight gate with two bombs (30).

## Not here yet

- Pushing with a like pole, the null rail and the shutdown button as a tool
  have no teaching stage: a like-pole (north) electromagnet shows no state
  of its own, the null rail needs electromagnets of a single magnet (the
  running average of two-magnet electromagnets does not cancel), and no
  stage needs the shutdown button yet (touch schedules and the solver can
  press it: `["shutdown", seconds]`).
- Many later stages are variants (mirrored, started elsewhere, other coins)
  of the archetypes above rather than new puzzles; the stages through a gate
  alone (10, 12, 15) are won in about 2 s, so their countdown is 4 s.
"""
open(os.path.join(HERE, "..", "..", "docs", "levels.md"), "w").write(out)
