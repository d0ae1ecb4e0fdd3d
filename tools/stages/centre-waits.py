#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Moves each wait of a stage's schedule (the last one aside) to the middle
of the range of waits that still win, the others held, on the 0.05 s grid,
and stores the result in solutions.json with its play time:
  tools/stages/centre-waits.py BUILD STAGE FEWEST '[[m, wait], ...]'
Run from the repository root after the stage file is written; then run
stages.py again to put the solution in the stage file."""
import json
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

GRID = 0.05
SPAN = 30  # grid steps searched either side


def play(build, stage, steps):
    out = subprocess.run([f"{build}/tools/zorvane-solve", str(stage), "--play", json.dumps(steps)],
                         capture_output=True, text=True).stdout
    m = re.search(r"^(\w+) after ([0-9.]+) s", out, re.M)
    return (m.group(1) == "win", float(m.group(2))) if m else (False, 0.0)


def main():
    build, stage, fewest, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), json.loads(sys.argv[4])
    steps = [[m, round(w / GRID) * GRID] for m, w in steps]
    steps[-1][1] = 30.0
    assert play(build, stage, steps)[0], "the schedule does not win"
    # Twice over: a wait centred later widens the range of an earlier one.
    for i in list(range(len(steps) - 1)) * 2:
        at = round(steps[i][1] / GRID)
        tries = [k for k in range(max(0, at - SPAN), at + SPAN + 1)]

        def wins(k):
            trial = [list(s) for s in steps]
            trial[i][1] = round(k * GRID, 2)
            return play(build, stage, trial)[0]
        with ThreadPoolExecutor(6) as pool:
            won = dict(zip(tries, pool.map(wins, tries)))
        lo = hi = at
        while won.get(lo - 1):
            lo -= 1
        while won.get(hi + 1):
            hi += 1
        steps[i][1] = round((lo + hi) // 2 * GRID, 2)
        print(f"step {i}: wins from {lo * GRID:.2f} to {hi * GRID:.2f} s, wait {steps[i][1]:.2f}")
    ok, seconds = play(build, stage, steps)
    assert ok
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "solutions.json")
    found = json.load(open(path))
    steps[-1][1] = 0.0
    found[str(stage)] = {"by": "solver", "fewest": fewest, "seconds": seconds, "solution": steps}
    json.dump(found, open(path, "w"), indent=1, sort_keys=True)
    print(f"stage {stage}: {json.dumps(steps)}, won after {seconds:.2f} s")


if __name__ == "__main__":
    main()
