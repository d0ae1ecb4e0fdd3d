// SPDX-License-Identifier: MIT
// The limiter at the end of the mix: a stereo-linked look-ahead peak
// limiter. It holds the signal back LOOKAHEAD_FRAMES - 1 frames and, while
// it waits, lowers the gain smoothly (a ramp over the look-ahead) so that
// the loudest sample to come leaves at the ceiling at most; then the gain
// recovers over RELEASE_SECONDS. Below the ceiling the signal passes
// unchanged (delayed only), so single sounds are never touched and nothing
// is ever cut flat as a hard clip would.
#pragma once

#include <array>

namespace zv {

class PeakLimiter {
public:
    // 1 ms at the mixer's rate; the output is this many frames (less one) late.
    static constexpr int LOOKAHEAD_FRAMES = 48;
    static constexpr int DELAY_FRAMES = LOOKAHEAD_FRAMES - 1;
    // -1 dBFS: room for the device's own conversion and resampling.
    static constexpr float CEILING = 0.891f;
    static constexpr float RELEASE_SECONDS = 0.08f;

    explicit PeakLimiter(int sampleRate);

    // Limits `frames` interleaved stereo frames in place. Samples must be finite.
    void Process(float* stereo, int frames);
    // Silence in the delay line and full gain.
    void Reset();
    // The gain applied to the last frame processed (1: no reduction).
    float gain() const { return gain_; }

private:
    // Required gains of the last LOOKAHEAD_FRAMES input frames, and their
    // running minimum (the min-hold), averaged over the look-ahead (the ramp).
    std::array<float, LOOKAHEAD_FRAMES> required_{};
    std::array<float, LOOKAHEAD_FRAMES> held_{};
    // The frames waiting to leave, DELAY_FRAMES of them.
    std::array<float, 2 * DELAY_FRAMES> delay_{};
    int index_ = 0;
    int delayIndex_ = 0;
    double heldSum_ = LOOKAHEAD_FRAMES;
    float gain_ = 1.0f;
    float releaseStep_;
};

}  // namespace zv
