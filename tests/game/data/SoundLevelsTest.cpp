// SPDX-License-Identifier: MIT
// The committed sounds as tools/sounds/make.py writes them: each effect's
// loudness (its loudest 100 ms window's RMS) at its group's level and its
// peak under the group's ceiling, so no effect jumps out of the mix or clips
// it; the hum and the tick loop without a seam.
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/resources/Resources.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

struct Level {
    const char* name;
    double loudness;  // dBFS
    double ceiling;   // dBFS
};

// The groups of the generator: buttons and the tick -21, effects -17,
// stings -16, the hum -26 dBFS; ceilings -4, -3, -3 and -9 dBFS.
const Level LEVELS[] = {
    {"AcceptsButton", -21, -4},
    {"DeclineButton", -21, -4},
    {"Timer", -21, -4},
    {"CompleteSection", -17, -3},
    {"HitObstacle", -17, -3},
    {"SwitchMagnet", -17, -3},
    {"Gem", -17, -3},
    {"Win", -16, -3},
    {"Lose", -16, -3},
    {"UnlockItem", -16, -3},
    {"etfx_explosion_nuke", -16, -3},
    {"MagnetLooping", -26, -9},
};

double Db(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-9));
}

double LoudnessDb(const std::vector<float>& s) {
    const size_t window = zv::AudioMixer::SAMPLE_RATE / 10, hop = zv::AudioMixer::SAMPLE_RATE / 100;
    double best = 0.0;
    for (size_t start = 0; start == 0 || start + window <= s.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < std::min(s.size(), start + window); ++i)
            sum += static_cast<double>(s[i]) * s[i];
        best = std::max(best, sum);
    }
    return 10.0 * std::log10(std::max(best / static_cast<double>(window), 1e-18));
}

TEST(SoundLevelsTest, EveryClipIsAtItsGroupsLoudnessAndUnderItsCeiling) {
    zv::Resources::ClearCache();
    for (const Level& level : LEVELS) {
        auto clip = zv::Resources::Load<zv::AudioClip>(std::string("Prefabs/Audio/") + level.name);
        ASSERT_TRUE(clip) << level.name;
        EXPECT_EQ(clip->sourceRate(), zv::AudioMixer::SAMPLE_RATE) << level.name << ": played as written";
        EXPECT_EQ(clip->channels(), 1) << level.name;
        float peak = 0.0f;
        for (float s : clip->samples())
            peak = std::max(peak, std::abs(s));
        EXPECT_NEAR(LoudnessDb(clip->samples()), level.loudness, 1.0) << level.name;
        EXPECT_LE(Db(peak), level.ceiling) << level.name;
        EXPECT_GE(Db(peak), level.ceiling - 18.0) << level.name << ": a clip this flat is mostly silence";
        EXPECT_LT(clip->length(), 2.0f) << level.name;
    }
}

TEST(SoundLevelsTest, TheLoopsJoinTheirEndToTheirStart) {
    for (const char* name : {"MagnetLooping", "Timer"}) {
        auto clip = zv::Resources::Load<zv::AudioClip>(std::string("Prefabs/Audio/") + name);
        ASSERT_TRUE(clip && clip->frames() > 2) << name;
        const auto& s = clip->samples();
        float step = 0.0f;
        for (size_t i = 1; i < s.size(); ++i)
            step = std::max(step, std::abs(s[i] - s[i - 1]));
        // Across the seam the wave moves no more than it does anywhere inside the clip.
        EXPECT_LE(std::abs(s.front() - s.back()), step) << name;
    }
}

}  // namespace
}  // namespace zvtest
