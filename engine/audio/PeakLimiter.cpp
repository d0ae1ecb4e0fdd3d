// SPDX-License-Identifier: MIT
#include "engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace zv {

PeakLimiter::PeakLimiter(int sampleRate)
    : releaseStep_(1.0f - std::exp(-1.0f / (RELEASE_SECONDS * static_cast<float>(std::max(sampleRate, 1))))) {
    Reset();
}

void PeakLimiter::Reset() {
    required_.fill(1.0f);
    held_.fill(1.0f);
    delay_.fill(0.0f);
    index_ = 0;
    delayIndex_ = 0;
    heldSum_ = LOOKAHEAD_FRAMES;
    gain_ = 1.0f;
}

void PeakLimiter::Process(float* stereo, int frames) {
    for (int f = 0; f < frames; ++f) {
        float* frame = stereo + static_cast<size_t>(f) * 2;
        const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
        required_[static_cast<size_t>(index_)] = peak > CEILING ? CEILING / peak : 1.0f;
        // The lowest gain any frame of the look-ahead needs (the frame
        // leaving now is the oldest of them).
        float hold = 1.0f;
        for (float r : required_)
            hold = std::min(hold, r);
        // Averaging the held gain over the look-ahead turns each step down
        // into a ramp that ends, at the latest, on the frame that needs it.
        heldSum_ += static_cast<double>(hold) - static_cast<double>(held_[static_cast<size_t>(index_)]);
        held_[static_cast<size_t>(index_)] = hold;
        const float target = std::min(static_cast<float>(heldSum_ / LOOKAHEAD_FRAMES), 1.0f);
        gain_ = target < gain_ ? target : gain_ + (target - gain_) * releaseStep_;
        index_ = (index_ + 1) % LOOKAHEAD_FRAMES;

        const size_t slot = static_cast<size_t>(delayIndex_) * 2;
        const float left = delay_[slot];
        const float right = delay_[slot + 1];
        delay_[slot] = frame[0];
        delay_[slot + 1] = frame[1];
        delayIndex_ = (delayIndex_ + 1) % DELAY_FRAMES;
        // The frame leaving is the oldest the gain above was worked out for.
        frame[0] = left * gain_;
        frame[1] = right * gain_;
    }
}

}  // namespace zv
