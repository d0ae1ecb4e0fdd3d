// SPDX-License-Identifier: MIT
// What a player hears through a whole won level: the stored solution played
// on a shipped stage, every sound the game makes on the way (taps, the hum,
// coins, the finish's cheer, the win screen's sting) mixed by the real mixer
// as the device would pull it, stays under full scale with no run of
// samples held flat.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/PeakLimiter.h"
#include "game/data/SoundManager.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

struct Heard {
    float peak = 0.0f;
    int atFullScale = 0;
    // The longest run of one channel's loud samples (over half scale) held at one value.
    int longestFlatRun = 0;
};

Heard Listen(const std::vector<float>& out) {
    constexpr size_t CH = zv::AudioMixer::CHANNELS;
    Heard h;
    for (size_t channel = 0; channel < CH; ++channel) {
        int run = 0;
        for (size_t i = channel; i < out.size(); i += CH) {
            float x = std::abs(out[i]);
            h.peak = std::max(h.peak, x);
            h.atFullScale += x >= 0.999f ? 1 : 0;
            bool flat = i >= CH && x > 0.5f && out[i] == out[i - CH];
            run = flat ? run + 1 : 0;
            h.longestFlatRun = std::max(h.longestFlatRun, run + (flat ? 1 : 0));
        }
    }
    return h;
}

class PlayedMixTest : public PlayTest, public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        zv::NullAudioDevice::Record(nullptr);
        PlayTest::TearDown();
    }
};

TEST_P(PlayedMixTest, AWonLevelMixesUnderFullScaleWithNoFlatRun) {
    const int level = GetParam();
    ui->userData.level = level;
    WaitForSounds();
    ASSERT_TRUE(LoadLevel(level));
    std::vector<float> out;
    zv::NullAudioDevice::Record(&out);
    PlayStoredSolution(level);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::WIN; }, 30 * 40)) << "won";
    // The win screen's sting and count-up.
    StepSeconds(2.5);
    zv::NullAudioDevice::Record(nullptr);

    Heard h = Listen(out);
    std::printf("stage %d: %.1f s mixed, peak %.3f, %d samples at full scale, longest flat run %d\n", level,
                static_cast<double>(out.size()) / zv::AudioMixer::CHANNELS / zv::AudioMixer::SAMPLE_RATE,
                static_cast<double>(h.peak), h.atFullScale, h.longestFlatRun);
    EXPECT_GT(h.peak, 0.1f) << "the level was heard";
    EXPECT_LE(h.peak, zv::PeakLimiter::CEILING + 1e-4f);
    EXPECT_EQ(h.atFullScale, 0);
    EXPECT_LE(h.longestFlatRun, 2) << "samples held flat, as a clip would";
}

INSTANTIATE_TEST_SUITE_P(Stages, PlayedMixTest, ::testing::Values(3, 19, 30));

}  // namespace
}  // namespace zvtest
