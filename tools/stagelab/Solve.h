// Search for a winning touch schedule of a stage: schedules by rising number
// of taps, waits on a fixed grid, each candidate played in full on the real
// engine, candidates spread over worker processes (one engine each).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/stagelab/StageRun.h"

namespace stagelab {

struct SolveOptions {
    std::string assets;
    double interval = 0.5;  // decision grid, seconds
    int maxTaps = 5;
    double horizon = 0.0;  // latest tap time; 0: the countdown (or 30 s without one)
    int workers = 0;       // 0: every core
    // Most candidates tried per tap count; beyond it they are sampled.
    int maxCandidates = 6000;
    unsigned seed = 1;
    // The gameplay screen's shutdown button is one of the choices.
    bool shutdown = true;
};

struct SolveResult {
    bool found = false;
    Schedule schedule;
    RunResult run;
    int candidates = 0;  // schedules played
};

SolveResult Solve(int stage, const SolveOptions& options);

}  // namespace stagelab
