// SPDX-License-Identifier: MIT
// The mixer's cost for one second of output (48000 stereo frames, pulled in
// device-sized buffers of 1024) with 16 looping voices, half mono and half
// stereo.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace {

// Starts sixteen looping sine clips on the shared mixer, each a third of a second long so that it
// wraps within the second, then times pulling that second block by block into one reused buffer.
void BM_MixOneSecond16Voices(benchmark::State& state) {
    zv::AudioMixer& mixer = zv::AudioMixer::Get();
    mixer.Reset();
    std::vector<std::shared_ptr<zv::AudioClip>> clips;
    for (int v = 0; v < 16; ++v) {
        // Even v gives one channel and odd v two; the sample count below scales with it, so both
        // kinds last equally long.
        int channels = v % 2 + 1;
        std::vector<float> samples(static_cast<size_t>(zv::AudioMixer::SAMPLE_RATE / 3 * channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.05f * std::sin(0.01f * static_cast<float>(i * (v + 1)));
        clips.push_back(
            zv::AudioClip::FromSamples(std::move(samples), channels, zv::AudioMixer::SAMPLE_RATE));
        mixer.Start(clips.back(), 0.8f, true, false);
    }
    constexpr int BLOCK = 1024;
    std::vector<float> out(BLOCK * zv::AudioMixer::CHANNELS);
    for (auto _ : state) {
        for (int done = 0; done < zv::AudioMixer::SAMPLE_RATE; done += BLOCK) {
            // 48000 is no multiple of 1024: 46 full blocks make 47104 frames and a last one of 896
            // completes the second.
            mixer.Mix(out.data(), std::min(BLOCK, zv::AudioMixer::SAMPLE_RATE - done));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(mixer.voiceCount());
    mixer.Reset();
}
BENCHMARK(BM_MixOneSecond16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
