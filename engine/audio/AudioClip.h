// SPDX-License-Identifier: MIT
// Decoded sound: interleaved float samples at the mixer's rate (48000 Hz),
// one or two channels. Read from WAV files by SDL (PCM, float or ADPCM at
// 8-192 kHz, at most MAX_SECONDS long, converted to the mixer's rate on
// load); immutable once made, so the mixer thread can read it while the
// main thread holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Asset.h"

namespace zv {

class AudioClip : public Asset {
public:
    static constexpr double MAX_SECONDS = 300.0;

    // Samples already at AudioMixer::SAMPLE_RATE; channels is 1 or 2.
    static std::shared_ptr<AudioClip> FromSamples(std::vector<float> samples, int channels, int sourceRate);
    // Decodes a whole WAV file; nullptr with a log line naming `name` when the
    // bytes are not a WAV we can play.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, const std::string& name);
    static std::shared_ptr<AudioClip> LoadWavFile(const std::string& file, const std::string& name);

    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int64_t frames() const { return channels_ > 0 ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
    // Seconds.
    float length() const;
    // The rate of the file it was read from.
    int sourceRate() const { return sourceRate_; }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int sourceRate_ = 0;
};

}  // namespace zv
