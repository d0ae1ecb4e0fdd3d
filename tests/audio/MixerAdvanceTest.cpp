// SPDX-License-Identifier: MIT
// The mixer advanced without mixing (the headless device nobody hears) keeps
// every voice where mixing would: positions, loops wrapping, voices ending.
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace {

using zv::AudioMixer;

// Gives two mixers the same voices and the same pull sizes, one through Mix and the other through
// Advance, and compares them after each pull. A case is a clip length, a loop flag and a list of
// pulls. The mixers are local objects, not the shared one, so cases cannot disturb each other. A
// last test checks that Advance respects the pause.
struct Pulls {
    const char* name;
    int64_t clipFrames;
    bool loop;
    std::vector<int> pulls;  // frames per pull, in order
};

class MixerAdvanceTest : public ::testing::TestWithParam<Pulls> {};

TEST_P(MixerAdvanceTest, LeavesEveryVoiceWhereMixingWould) {
    const Pulls& p = GetParam();
    auto clip = zv::AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(p.clipFrames) * 2, 0.1f), 2,
                                           AudioMixer::SAMPLE_RATE);
    AudioMixer mixed, advanced;
    zv::VoiceId a = mixed.Start(clip, 1.0f, p.loop, false);
    zv::VoiceId b = advanced.Start(clip, 1.0f, p.loop, false);
    // A second voice started later, to check voices advance independently.
    zv::VoiceId a2 = 0, b2 = 0;
    std::vector<float> out;
    for (size_t i = 0; i < p.pulls.size(); ++i) {
        out.resize(static_cast<size_t>(p.pulls[i]) * 2);
        mixed.Mix(out.data(), p.pulls[i]);
        advanced.Advance(p.pulls[i]);
        if (i == 0) {
            // The loop flag is reversed, so each case runs a looping and a non-looping voice side
            // by side, at different positions.
            a2 = mixed.Start(clip, 1.0f, !p.loop, false);
            b2 = advanced.Start(clip, 1.0f, !p.loop, false);
        }
        SCOPED_TRACE(i);
        EXPECT_EQ(advanced.IsPlaying(b), mixed.IsPlaying(a));
        // Ids are still asked about after their voice has ended, so both mixers must agree on that
        // answer too.
        EXPECT_EQ(advanced.Position(b), mixed.Position(a));
        EXPECT_EQ(advanced.IsPlaying(b2), mixed.IsPlaying(a2));
        EXPECT_EQ(advanced.Position(b2), mixed.Position(a2));
        EXPECT_EQ(advanced.voiceCount(), mixed.voiceCount());
    }
}

// The pulls are chosen around the clip's end. In ShortPulls the fourth pull of 300 passes frame
// 1000 after 100 frames; in LongerThanAnyPull 1024 + 1024 + 97952 lands exactly on 100000. With a
// 700-frame loop, 5000 frames are seven rounds and 100 more.
INSTANTIATE_TEST_SUITE_P(
    Pulls, MixerAdvanceTest,
    ::testing::Values(Pulls{"ShortPulls", 1000, false, {300, 300, 300, 300, 300}},
                      Pulls{"EndsExactlyOnAPull", 1000, false, {500, 500, 1}},
                      Pulls{"LoopEndsExactlyOnAPull", 1000, true, {500, 500, 1, 999, 1000}},
                      Pulls{"LoopWrapsSeveralTimesInOnePull", 700, true, {5000, 1400, 1, 2099}},
                      Pulls{"OneFrameClip", 1, true, {1, 2, 3}},
                      Pulls{"LongerThanAnyPull", 100000, false, {1024, 1024, 97952, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(MixerAdvance, APausedMixerAdvancesNoVoice) {
    auto clip = zv::AudioClip::FromSamples(std::vector<float>(2000, 0.1f), 2, AudioMixer::SAMPLE_RATE);
    AudioMixer mixer;
    zv::VoiceId v = mixer.Start(clip, 1.0f, false, false);
    mixer.SetPaused(true);
    // Five times the clip's 1000 frames: a voice that ignored the pause would have ended here.
    mixer.Advance(5000);
    EXPECT_EQ(mixer.Position(v), 0);
    mixer.SetPaused(false);
    mixer.Advance(400);
    EXPECT_EQ(mixer.Position(v), 400);
}

}  // namespace
