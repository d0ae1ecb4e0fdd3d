// SPDX-License-Identifier: MIT
#include "engine/app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zv {

// Collects frame times and turns them into text. Add keeps every time in run order and, above the
// limit, a second record with the frame's number and detail; the size is read after the push, so
// the first frame is number 1. Report works from frames_, SlowFramesReport from slow_.
void FrameStats::Add(double milliseconds, const std::string& detail) {
    frames_.push_back(milliseconds);
    if (milliseconds > SLOW_FRAME_MS)
        slow_.push_back({frames_.size(), milliseconds, detail});
}

double FrameStats::Percentile(double p) const {
    if (frames_.empty())
        return 0.0;
    std::vector<double> sorted = frames_;
    std::sort(sorted.begin(), sorted.end());
    // With 10 frames, p = 50 gives rank 5 and index 4; p = 99 gives 9.9, rounded up to rank 10 and
    // index 9. p = 0 gives rank 0, which becomes index 0.
    double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    size_t index = rank < 1.0 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::Max() const {
    return frames_.empty() ? 0.0 : *std::max_element(frames_.begin(), frames_.end());
}

size_t FrameStats::SlowFrames() const {
    return static_cast<size_t>(
        std::count_if(frames_.begin(), frames_.end(), [](double ms) { return ms > SLOW_FRAME_MS; }));
}

std::string FrameStats::Report() const {
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame work: %zu frames, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %zu over %.0f ms", count(),
                  Percentile(50), Percentile(99), Max(), SlowFrames(), SLOW_FRAME_MS);
    return line;
}

std::string FrameStats::SlowFramesReport() const {
    std::string out;
    // Holds only the numbers; the detail is appended to the string, so its length is not bound by
    // this buffer.
    char head[64];
    for (const Slow& slow : slow_) {
        std::snprintf(head, sizeof head, "frame %zu: %.2f ms", slow.frame, slow.milliseconds);
        out += head;
        if (!slow.detail.empty())
            out += " (" + slow.detail + ")";
        out += "\n";
    }
    return out;
}

}  // namespace zv
