// SPDX-License-Identifier: MIT
// The mix's headroom and limiter, over the game's own clips through the real
// mixer, pulled in device-sized buffers: however the sounds overlap, nothing
// reaches the device at full scale and nothing is cut flat.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/PeakLimiter.h"
#include "engine/core/Paths.h"
#include "game/data/SoundManager.h"
#include "tests/support/EngineTest.h"

namespace {

using zv::AudioMixer;
using zv::PeakLimiter;

struct Measure {
    float peak = 0.0f;
    int atFullScale = 0;
    // The longest run of one channel's samples held at the same loud value.
    int longestFlatRun = 0;
};

Measure Measured(const std::vector<float>& out) {
    Measure m;
    for (int channel = 0; channel < AudioMixer::CHANNELS; ++channel) {
        int run = 1;
        for (size_t i = static_cast<size_t>(channel); i < out.size(); i += AudioMixer::CHANNELS) {
            const float x = std::abs(out[i]);
            m.peak = std::max(m.peak, x);
            m.atFullScale += x >= 0.999f ? 1 : 0;
            const bool flat =
                i >= AudioMixer::CHANNELS && x > 0.5f && out[i] == out[i - AudioMixer::CHANNELS];
            run = flat ? run + 1 : 1;
            m.longestFlatRun = std::max(m.longestFlatRun, flat ? run : 0);
        }
    }
    return m;
}

class MixHeadroomTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioMixer::Get().Reset();
    }
    void TearDown() override {
        AudioMixer::Get().Reset();
        EngineTest::TearDown();
    }

    static std::shared_ptr<zv::AudioClip> Clip(const std::string& name) {
        std::string file = zv::Paths::ResourceRoot() + "/" + game::SoundManager::AUDIO_PATH + name + ".wav";
        auto clip = zv::AudioClip::LoadWavFile(file, name);
        EXPECT_TRUE(clip) << file;
        return clip;
    }

    // Pulls `seconds` of output as the sound card does, 1024 frames at a
    // time, running `at(frame)` before each buffer to start voices.
    template <class Starts>
    static std::vector<float> Pull(double seconds, Starts at) {
        constexpr int BLOCK = 1024;
        const int total = static_cast<int>(seconds * AudioMixer::SAMPLE_RATE);
        std::vector<float> out(static_cast<size_t>(total) * AudioMixer::CHANNELS);
        for (int done = 0; done < total; done += BLOCK) {
            at(done);
            AudioMixer::Get().Mix(out.data() + static_cast<size_t>(done) * AudioMixer::CHANNELS,
                                  std::min(BLOCK, total - done));
        }
        return out;
    }
};

// More than the game ever makes at once: every effect it has started in the
// same buffer at full volume, the hum and the low-time tick looping beneath,
// and a coin flight's ten arrivals, 0.1 s apart, over all of it.
TEST_F(MixHeadroomTest, TheWorstOverlapOfTheGamesClipsNeverReachesFullScaleOrACutFlatRun) {
    std::vector<std::shared_ptr<zv::AudioClip>> effects;
    for (const char* name : game::SoundManager::SFX_NAMES)
        effects.push_back(Clip(name));
    auto coin = Clip(game::SoundManager::SFX_NAMES[static_cast<int>(game::SFX::COIN)]);
    auto hum = Clip(game::SoundManager::BGM_NAMES[0]);
    auto tick = Clip(game::SoundManager::TIMER_NAME);
    ASSERT_TRUE(coin && hum && tick);

    for (const auto& clip : effects)
        ASSERT_TRUE(clip);
    int coinsStarted = 0;
    std::vector<float> out = Pull(2.0, [&](int frame) {
        auto& mixer = AudioMixer::Get();
        if (frame == 0) {
            mixer.Start(hum, 1.0f, true, false);
            mixer.Start(tick, 1.0f, true, false);
            for (const auto& clip : effects)
                mixer.Start(clip, 1.0f, false, false);
        }
        while (coinsStarted < 10 && frame >= coinsStarted * AudioMixer::SAMPLE_RATE / 10) {
            mixer.Start(coin, 1.0f, false, false);
            ++coinsStarted;
        }
    });
    Measure m = Measured(out);
    EXPECT_EQ(m.atFullScale, 0);
    EXPECT_LE(m.peak, PeakLimiter::CEILING + 1e-4f);
    EXPECT_LE(m.longestFlatRun, 2) << "samples held flat, as a clip would";
}

// Far past anything the game plays (every effect four times over in one
// buffer): the limiter holds the ceiling without a cut flat run, and the loud
// part still comes close to it — limited, not smothered.
TEST_F(MixHeadroomTest, FourTimesEveryEffectIsLimitedNotSmothered) {
    std::vector<std::shared_ptr<zv::AudioClip>> effects;
    for (const char* name : game::SoundManager::SFX_NAMES)
        effects.push_back(Clip(name));
    for (const auto& clip : effects)
        ASSERT_TRUE(clip);
    std::vector<float> out = Pull(2.0, [&](int frame) {
        if (frame == 0)
            for (int copy = 0; copy < 4; ++copy)
                for (const auto& clip : effects)
                    AudioMixer::Get().Start(clip, 1.0f, false, false);
    });
    Measure m = Measured(out);
    EXPECT_EQ(m.atFullScale, 0);
    EXPECT_LE(m.peak, PeakLimiter::CEILING + 1e-4f);
    EXPECT_LE(m.longestFlatRun, 2);
    EXPECT_GT(m.peak, 0.9f * PeakLimiter::CEILING);
}

// One sound alone is only scaled by the bus's gain and delayed by the
// look-ahead; the limiter leaves it as it is.
TEST_F(MixHeadroomTest, ASoundAloneLeavesUnchangedAtTheBusGain) {
    auto win = Clip(game::SoundManager::SFX_NAMES[static_cast<int>(game::SFX::WIN)]);
    ASSERT_TRUE(win);
    std::vector<float> out = Pull(1.0, [&](int frame) {
        if (frame == 0)
            AudioMixer::Get().Start(win, 1.0f, false, false);
    });
    const std::vector<float>& in = win->samples();
    ASSERT_EQ(win->channels(), 1);
    float worst = 0.0f;
    for (size_t f = 0; f < in.size() && f + AudioMixer::LATENCY_FRAMES < out.size() / 2; ++f) {
        const float expected = in[f] * AudioMixer::MIX_GAIN;
        worst = std::max(worst, std::abs(out[(f + AudioMixer::LATENCY_FRAMES) * 2] - expected));
    }
    EXPECT_LT(worst, 1e-6f);
}

// The limiter on its own: a tone four times too loud is brought under the
// ceiling smoothly (the gain goes down as a ramp over the look-ahead, never
// in one step), and once it stops the gain recovers.
TEST(PeakLimiterTest, BringsALoudToneUnderTheCeilingAndRecovers) {
    PeakLimiter limiter(AudioMixer::SAMPLE_RATE);
    constexpr int FRAMES = AudioMixer::SAMPLE_RATE / 2;
    std::vector<float> tone(FRAMES * 2);
    for (int f = 0; f < FRAMES; ++f) {
        const float x = f < FRAMES / 2 ? 4.0f * std::sin(0.0576f * static_cast<float>(f)) : 0.0f;
        tone[static_cast<size_t>(f) * 2] = x;
        tone[static_cast<size_t>(f) * 2 + 1] = -x;
    }
    float lastGain = 1.0f;
    float largestDrop = 0.0f;
    for (int f = 0; f < FRAMES; ++f) {
        limiter.Process(tone.data() + static_cast<size_t>(f) * 2, 1);
        largestDrop = std::max(largestDrop, lastGain - limiter.gain());
        lastGain = limiter.gain();
    }
    float peak = 0.0f;
    for (float s : tone)
        peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, PeakLimiter::CEILING + 1e-5f);
    EXPECT_GT(peak, 0.95f * PeakLimiter::CEILING);
    EXPECT_GT(limiter.gain(), 0.95f) << "the gain recovers once the tone stops";
    // From 1 down to about a quarter, spread over the 48 frames of the ramp.
    EXPECT_LT(largestDrop, 0.05f);
}

}  // namespace
