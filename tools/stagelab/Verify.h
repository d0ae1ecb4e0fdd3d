// SPDX-License-Identifier: MIT
// The stage checks of zorvane-verify: each stage's stored solution replayed
// through the touch path, and the runs that must not win (no touch at all,
// every electromagnet on, each one alone) or, with a bomb, must be able to
// lose by it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/stagelab/StageRun.h"

namespace stagelab {

struct StageReport {
    int stage = 0;
    RunResult solution;
    bool ok = true;
    std::vector<std::string> faults;
    double limit = 0.0;  // the countdown, seconds (0: none)
    int magnets = 0;
    int characters = 0;
    int bombs = 0;
    std::string Line() const;
};

struct VerifyOptions {
    std::string assets;  // asset folder; empty: the default one
    // A solution to use instead of the stored one (for one stage).
    std::optional<Schedule> solution;
};

// The stage file's text, or "" (error set) when it cannot be read.
std::string ReadStageFile(const std::string& assets, int stage, std::string& error);
// The object list of a stage document with template keys resolved to their
// paths, in a form that compares equal for equal lists; "" when unreadable.
std::string ObjectListKey(const std::string& stageText);

StageReport VerifyStage(int stage, const VerifyOptions& options);
// Several stages on one booted engine: each stage loads in a process forked
// from it and each check plays in a process forked from the loaded stage, so
// every run starts from the state a fresh load gives.
std::vector<StageReport> VerifyStages(const std::vector<int>& stages, const VerifyOptions& options);
// Adds a fault to every stage whose object list equals an earlier one's.
void CheckDistinct(std::vector<StageReport>& reports, const std::string& assets);

std::string ReportJson(const std::vector<StageReport>& reports);

}  // namespace stagelab
