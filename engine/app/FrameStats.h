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

    // A frame's work; `detail` (where its time went) is kept for a slow frame.
    void Add(double milliseconds, const std::string& detail = {});
    size_t count() const { return frames_.size(); }
    // The nearest-rank percentile (0 < p <= 100) of the frames so far; 0 without any.
    double Percentile(double p) const;
    double Max() const;
    size_t SlowFrames() const;
    // One line: "frame work: N frames, p50 ... ms, p99 ... ms, max ... ms, K over 33 ms".
    std::string Report() const;
    // One line per slow frame: "frame N: 41.20 ms (detail)", in the order they ran.
    std::string SlowFramesReport() const;

private:
    std::vector<double> frames_;
    struct Slow {
        size_t frame;
        double milliseconds;
        std::string detail;
    };
    std::vector<Slow> slow_;
};

}  // namespace zv
