// SPDX-License-Identifier: MIT
// The work of each frame, as a front end measured it (not the cap's sleep):
// its median, 99th percentile and longest, and how many frames took longer
// than a 30 fps frame. The program prints it at exit with --frame-stats.
#pragma once

#include <string>
#include <vector>

namespace zv {

class FrameStats {
public:
    // A frame longer than this misses a 30 fps frame.
    static constexpr double SLOW_FRAME_MS = 33.0;

    void Add(double milliseconds) { frames_.push_back(milliseconds); }
    size_t count() const { return frames_.size(); }
    // The nearest-rank percentile (0 < p <= 100) of the frames so far; 0 without any.
    double Percentile(double p) const;
    double Max() const;
    size_t SlowFrames() const;
    // One line: "frame work: N frames, p50 ... ms, p99 ... ms, max ... ms, K over 33 ms".
    std::string Report() const;

private:
    std::vector<double> frames_;
};

}  // namespace zv
