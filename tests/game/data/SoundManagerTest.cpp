// SPDX-License-Identifier: MIT
// The sound manager over the real clips: nothing plays before its preload
// has filled the tables, effects overlap as one-shots, the tick loops until
// it is stopped, and muting keeps loops running silently in their place.
#include <cmath>
#include <set>

#include "engine/audio/AudioMixer.h"
#include "game/data/SoundManager.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

// Drives a SoundManager component in a test scene, then retunes a synthetic tone on its own. SetUp
// adds the component and takes a single step, which leaves the preload pending, so a test that
// needs clips calls WaitForClips before it plays anything. From there the tests play through the
// manager and read the outcome from its three audio sources, the mixer's voice count or the clip
// tables. The last test uses no scene: it builds a sine, passes it to Retuned and measures the
// length and pitch of the copy.
class SoundManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sound = scene().CreateGameObject("Sound")->AddComponent<game::SoundManager>();
        Step();
    }
    void WaitForClips() {
        ASSERT_TRUE(StepUntil([this] { return sound->preloaded(); }, 600));
    }
    game::SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, ThreeSourcesAndNothingPlaysBeforeThePreloadHasFilledTheTables) {
    ASSERT_TRUE(sound->audioSourceSFX && sound->audioSourceBGM && sound->audioSourceTimer);
    // Guards the silent half below: had the step in SetUp already finished the preload, the two
    // play calls would say nothing about playing too early.
    ASSERT_FALSE(sound->preloaded());
    sound->PlaySFX(game::SFX::ACCEPT);
    sound->PlayBGM(game::BGM::MAGNETLOOP);
    EXPECT_FALSE(sound->audioSourceSFX->isPlaying());
    EXPECT_FALSE(sound->audioSourceBGM->isPlaying());
    WaitForClips();
    for (size_t i = 0; i < sound->SFXClip.size(); ++i)
        EXPECT_NE(sound->SFXClip[i], nullptr) << game::SoundManager::SFX_NAMES[i];
    EXPECT_NE(sound->BGMClip[0], nullptr);
    EXPECT_NE(sound->timerClip, nullptr);
    sound->PlaySFX(game::SFX::ACCEPT);
    EXPECT_TRUE(sound->audioSourceSFX->isPlaying());
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameAreBothHeard) {
    WaitForClips();
    // Compared as a difference, so voices already in the mixer do not matter. A second effect that
    // replaced the first would give before + 1.
    size_t before = zv::AudioMixer::Get().voiceCount();
    sound->PlaySFX(game::SFX::COIN);
    sound->PlaySFX(game::SFX::COIN);
    EXPECT_EQ(zv::AudioMixer::Get().voiceCount(), before + 2);
}

TEST_F(SoundManagerTest, TheTickLoopsUntilMutedAndMutingItAgainIsHarmless) {
    WaitForClips();
    // No tick has started yet, so this call must be a no-op.
    sound->MuteTimer();
    EXPECT_FALSE(sound->audioSourceTimer->isPlaying());
    sound->PlayTimer();
    StepSeconds(3.0);
    EXPECT_TRUE(sound->audioSourceTimer->isPlaying()) << "longer than the clip: it loops";
    sound->MuteTimer();
    EXPECT_FALSE(sound->audioSourceTimer->isPlaying());
}

TEST_F(SoundManagerTest, AHumStartedWhileMutedRunsSilentlyAndIsHeardWhereItHasGot) {
    WaitForClips();
    // The argument means "sound on": false mutes the sources and true unmutes them.
    sound->MuteSound(false);
    sound->PlayBGM(game::BGM::MAGNETLOOP);
    StepSeconds(0.5);
    EXPECT_TRUE(sound->audioSourceBGM->mute);
    int64_t at = sound->audioSourceBGM->timeSamples();
    EXPECT_GT(at, 0) << "the loop advances while muted";
    sound->MuteSound(true);
    EXPECT_FALSE(sound->audioSourceBGM->mute || sound->audioSourceSFX->mute || sound->audioSourceTimer->mute);
    // No step runs between the two reads, so an equal position passes and only a jump back towards
    // 0 fails.
    EXPECT_GE(sound->audioSourceBGM->timeSamples(), at) << "not restarted";
}

TEST_F(SoundManagerTest, RepeatedEffectsChangePitchEachTimeAndStingsPlayAsWritten) {
    WaitForClips();
    for (game::SFX sfx : {game::SFX::COIN, game::SFX::SWITCHMAGNET, game::SFX::HIT, game::SFX::ACCEPT}) {
        const auto& variants = sound->Variants(sfx);
        ASSERT_EQ(variants.size(), static_cast<size_t>(game::SoundManager::PITCH_VARIANTS));
        const auto& authored = sound->SFXClip[static_cast<size_t>(sfx)];
        // Copies are told apart by address, not by content, so forty draws must reach each variant
        // object and never return the same one twice in a row.
        std::set<const zv::AudioClip*> heard;
        const zv::AudioClip* last = nullptr;
        for (int i = 0; i < 40; ++i) {
            auto shot = sound->NextShot(sfx);
            ASSERT_TRUE(shot);
            EXPECT_NE(shot.get(), last) << "the same copy twice running";
            last = shot.get();
            heard.insert(shot.get());
            // Within 70 cents: the copy's length differs from the clip's by at most 2^(70/1200).
            double ratio = static_cast<double>(shot->frames()) / static_cast<double>(authored->frames());
            // A copy 70 cents higher has 2^(-70/1200), about 0.960, of the frames, which comes out
            // as -70 here. The extra cent leaves room for frame counts being whole numbers.
            EXPECT_NEAR(std::log2(ratio) * 1200.0, 0.0, 71.0);
        }
        EXPECT_EQ(heard.size(), variants.size()) << "every copy comes round";
    }
    for (game::SFX sfx : {game::SFX::WIN, game::SFX::LOSE, game::SFX::EXPLODE, game::SFX::UNLOCKITEM}) {
        EXPECT_TRUE(sound->Variants(sfx).empty());
        // With no variants to draw from, NextShot falls back to the table's own clip, the same
        // object and not a copy.
        EXPECT_EQ(sound->NextShot(sfx), sound->SFXClip[static_cast<size_t>(sfx)]);
    }
    sound->PlaySFX(game::SFX::COIN);
    EXPECT_EQ(sound->audioSourceSFX->clip, sound->SFXClip[static_cast<size_t>(game::SFX::COIN)])
        << "the source's clip stays the table's";
}

TEST(RetunedTest, ACopyRetunedByCentsIsThatMuchHigherAndShorter) {
    const int rate = zv::AudioMixer::SAMPLE_RATE;
    std::vector<float> sine(static_cast<size_t>(rate / 2));
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / rate));
    auto clip = zv::AudioClip::FromSamples(sine, 1, rate);
    for (int cents : {1200, 70, -70, -1200}) {
        auto copy = game::Retuned(*clip, cents);
        ASSERT_TRUE(copy);
        // At 1200 cents the ratio is 2, so half the frames and 880 Hz are expected; at -1200 it is
        // 0.5, so twice the frames and 220 Hz.
        double ratio = std::pow(2.0, cents / 1200.0);
        EXPECT_NEAR(static_cast<double>(copy->frames()), static_cast<double>(clip->frames()) / ratio, 1.5)
            << cents;
        int crossings = 0;
        const auto& s = copy->samples();
        for (size_t i = 1; i < s.size(); ++i)
            crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
        // A sine changes sign twice a period, so half the crossings per second is its frequency.
        // The half second at 440 Hz has about 440 crossings, and the 1% tolerance absorbs a few
        // missed at the ends.
        double hz = crossings / 2.0 / copy->length();
        EXPECT_NEAR(hz, 440.0 * ratio, 440.0 * ratio * 0.01) << cents;
    }
}

}  // namespace
}  // namespace zvtest
