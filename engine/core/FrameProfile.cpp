// SPDX-License-Identifier: MIT
#include "engine/core/FrameProfile.h"

#include <cstdio>

namespace zv {

namespace {
// Gathers one frame's times and turns them into a line of text. The two name tables are indexed by
// the Phase and Work values, so their order must follow the enums.
constexpr const char* PHASE_NAMES[FrameProfile::PHASE_COUNT] = {
    "wait", "events", "posted", "fixed", "update", "after", "draw", "end", "swap"};
constexpr const char* WORK_NAMES[FrameProfile::WORK_COUNT] = {"load",        "shader",     "texture", "mesh",
                                                              "instantiate", "first draw", "warm-up"};
}  // namespace

// Leaves depth_ alone: a work timer still open across this call takes its own count back in
// Stop().
void FrameProfile::Begin() {
    for (double& ms : phases_)
        ms = 0.0;
    for (int i = 0; i < WORK_COUNT; ++i) {
        work_[i] = 0.0;
        counts_[i] = 0;
    }
}

std::string FrameProfile::Line() {
    std::string line;
    char part[64];
    for (int i = 0; i < PHASE_COUNT; ++i) {
        std::snprintf(part, sizeof part, "%s%s %.1f", i ? ", " : "", PHASE_NAMES[i], phases_[i]);
        line += part;
    }
    const char* sep = "; ";
    for (int i = 0; i < WORK_COUNT; ++i) {
        if (counts_[i] == 0)
            continue;
        std::snprintf(part, sizeof part, "%s%s %d (%.1f ms)", sep, WORK_NAMES[i], counts_[i], work_[i]);
        line += part;
        sep = ", ";
    }
    return line;
}

void FrameProfile::Timer::Stop() {
    // Either flag means the constructor raised depth_, so one decrement is owed. Both flags are
    // then cleared, so the destructor's Stop() after an early one does nothing.
    if (work_ != WORK_COUNT && (running_ || nested_))
        --depth_[work_];
    nested_ = false;
    if (!running_)
        return;
    running_ = false;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_).count();
    if (work_ != WORK_COUNT)
        AddWork(work_, ms);
    else
        AddPhase(phase_, ms);
}

}  // namespace zv
