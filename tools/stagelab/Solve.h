// SPDX-License-Identifier: MIT
// Search for a winning touch schedule of a stage with the fewest taps. The
// stage is played once, decision by decision (every `interval` seconds:
// wait, tap an electromagnet, or tap the shutdown button), and each choice
// goes on in a process forked at the decision: the process is the saved
// world state, so no prefix of a schedule is simulated twice. A beam per
// number of taps keeps the search small: the states nearest home (a few per
// place on the course), and the best state of each sequence of taps, so
// that a tap that only prepares the way keeps a place; states equal
// (within a tolerance) to one already kept are merged, prefixes that lost
// are dropped, and a state met earlier with no more taps beats the same
// state met later. The shutdown button's last use is a choice as well.
#pragma once

#include <string>
#include <vector>

#include "tools/stagelab/StageRun.h"

namespace stagelab {

struct SolveOptions {
    std::string assets;
    // Decision grid, seconds; rounded to whole frames.
    double interval = 0.25;
    int maxTaps = 6;
    double horizon = 0.0;  // latest tap time; 0: the countdown (or 30 s without one)
    int workers = 0;       // processes playing at once; 0: every core
    // Most states kept at each decision per number of taps, by nearness to
    // home (the best of each sequence of taps are kept besides).
    int beam = 24;
    // Once a schedule is found, searches with twice the beam look for one
    // with a tap fewer, for at most this many decisions in all (0: none).
    int refine = 12000;
    // The gameplay screen's shutdown button is one of the choices.
    bool shutdown = true;
    // When not empty, taps come only at decisions within `window` seconds
    // of one of these play times (a fine grid searched near known taps).
    std::vector<double> near;
    double window = 0.3;
};

struct SolveResult {
    bool found = false;
    Schedule schedule;
    RunResult run;       // the schedule replayed from the loaded stage
    int candidates = 0;  // decisions played (each `interval` of play in one process)
    std::string error;   // the stage could not be searched
};

SolveResult Solve(int stage, const SolveOptions& options);
// The same search on a stage already loaded in `run`, in this process, which
// it makes the reaper of the states' processes: call it in a child process.
SolveResult SolveLoaded(StageRun& run, const SolveOptions& options);
// When each step of `s` is tapped, as the search's decisions count time:
// the waits before it summed (a tap's own delivery frames left out).
std::vector<double> TapTimes(const Schedule& s);

}  // namespace stagelab
