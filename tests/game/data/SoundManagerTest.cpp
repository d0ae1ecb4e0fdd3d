// SPDX-License-Identifier: MIT
// The sound manager over the real clips: nothing plays before its preload
// has filled the tables, effects overlap as one-shots, the tick loops until
// it is stopped, and muting keeps loops running silently in their place.
#include "engine/audio/AudioMixer.h"
#include "game/data/SoundManager.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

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
    size_t before = zv::AudioMixer::Get().voiceCount();
    sound->PlaySFX(game::SFX::COIN);
    sound->PlaySFX(game::SFX::COIN);
    EXPECT_EQ(zv::AudioMixer::Get().voiceCount(), before + 2);
}

TEST_F(SoundManagerTest, TheTickLoopsUntilMutedAndMutingItAgainIsHarmless) {
    WaitForClips();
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
    sound->MuteSound(false);
    sound->PlayBGM(game::BGM::MAGNETLOOP);
    StepSeconds(0.5);
    EXPECT_TRUE(sound->audioSourceBGM->mute);
    int64_t at = sound->audioSourceBGM->timeSamples();
    EXPECT_GT(at, 0) << "the loop advances while muted";
    sound->MuteSound(true);
    EXPECT_FALSE(sound->audioSourceBGM->mute || sound->audioSourceSFX->mute || sound->audioSourceTimer->mute);
    EXPECT_GE(sound->audioSourceBGM->timeSamples(), at) << "not restarted";
}

}  // namespace
}  // namespace zvtest
