// SPDX-License-Identifier: MIT
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace zv {

namespace {
// Turns elapsed seconds into whole mixer frames and carries the fraction over to the next call.
// With neither mixing nor recording on, the mixer is only advanced; otherwise frames are pulled in
// blocks through one shared buffer that feeds the peak and the recording.
constexpr int BLOCK_FRAMES = 1024;
// A stalled frame (a debugger stop) mixes at most this much; the rest is dropped.
constexpr double MAX_SECONDS_PER_ADVANCE = 5.0;

double carriedFrames = 0.0;
float peak = 0.0f;
bool mixing = false;
std::vector<float>* recording = nullptr;
std::array<float, BLOCK_FRAMES * AudioMixer::CHANNELS> block;
}  // namespace

void NullAudioDevice::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0))
        return;
    // At 48000 Hz, 0.01001 s is 480.48 frames: 480 go now and 0.48 carries, so the third such call
    // gives 481.
    double wanted = std::min(seconds, MAX_SECONDS_PER_ADVANCE) * AudioMixer::SAMPLE_RATE + carriedFrames;
    auto frames = static_cast<int64_t>(std::floor(wanted));
    carriedFrames = wanted - static_cast<double>(frames);
    // Cleared before the early return, so an advance without mixing leaves a peak of 0.
    peak = 0.0f;
    AudioMixer& mixer = AudioMixer::Get();
    if (!mixing && !recording) {
        mixer.Advance(frames);
        return;
    }
    while (frames > 0) {
        int n = static_cast<int>(std::min<int64_t>(frames, BLOCK_FRAMES));
        mixer.Mix(block.data(), n);
        for (int i = 0; i < n * AudioMixer::CHANNELS; ++i)
            peak = std::max(peak, std::abs(block[static_cast<size_t>(i)]));
        if (recording)
            recording->insert(recording->end(), block.begin(), block.begin() + n * AudioMixer::CHANNELS);
        frames -= n;
    }
}

float NullAudioDevice::lastPeak() {
    return peak;
}

void NullAudioDevice::SetMixing(bool value) {
    mixing = value;
}

void NullAudioDevice::Record(std::vector<float>* into) {
    recording = into;
}

void NullAudioDevice::Reset() {
    carriedFrames = 0.0;
    peak = 0.0f;
    mixing = false;
    recording = nullptr;
}

}  // namespace zv
