// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioDevice.h"
#include "tests/support/EngineTest.h"

namespace {

using zv::AudioMixer;

// A flat tone: every sample is `level`, so mixed output shows the sum exactly
// (at the mix bus's gain).
constexpr float BUS = AudioMixer::MIX_GAIN;
// The clip is mono and already at the mixer's rate, so no resampling touches the level. The frame
// count is cut to a whole number.
std::shared_ptr<zv::AudioClip> Flat(float level, float seconds) {
    return zv::AudioClip::FromSamples(
        std::vector<float>(static_cast<size_t>(seconds * AudioMixer::SAMPLE_RATE), level), 1,
        AudioMixer::SAMPLE_RATE);
}

// Each test drives one AudioSource through engine steps and judges it from two sides: what the
// source and mixer report (playing, position, voice count) and the last peak the null device
// received.
class AudioSourceTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The mixer is shared by the whole process, so voices or a pause left by an earlier test
        // would otherwise leak into this one.
        AudioMixer::Get().Reset();
        zv::NullAudioDevice::Reset();
        // These tests listen to what is mixed.
        zv::NullAudioDevice::SetMixing(true);
        source = scene().CreateGameObject("Sound")->AddComponent<zv::AudioSource>();
    }
    void TearDown() override {
        EngineTest::TearDown();
        AudioMixer::Get().Reset();
    }
    // Belongs to its game object in the scene; not to be used once that object is destroyed.
    zv::AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, ANonLoopingClipEndsWhenItHasPlayedOut) {
    source->clip = Flat(0.2f, 0.5f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // 0.4 s leaves 0.1 s of the clip to play; the 0.2 s stepped below then runs past its end.
    StepSeconds(0.4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(zv::NullAudioDevice::lastPeak(), 0.19f * BUS);
    StepSeconds(0.2);
    EXPECT_FALSE(source->isPlaying());
    // A voice that has played out leaves the mixer by itself, with no call to Stop.
    EXPECT_EQ(AudioMixer::Get().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, ALoopingSourceKeepsPlaying) {
    source->clip = Flat(0.2f, 0.1f);
    source->loop = true;
    source->Play();
    // Long enough for the 0.1 s clip to go round about thirty times.
    StepSeconds(3.0);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, AMutedSourceKeepsItsPlaceAndIsHeardWhenUnmuted) {
    source->clip = Flat(0.3f, 1.0f);
    source->loop = true;
    source->mute = true;
    source->Play();
    StepSeconds(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(zv::NullAudioDevice::lastPeak(), 0.0f);
    int64_t before = source->timeSamples();
    // Half a second was stepped and only a third is asked for, which leaves room for uneven steps.
    // The clip lasts a second, so the position has not wrapped and can be compared directly.
    EXPECT_GT(before, AudioMixer::SAMPLE_RATE / 3);

    source->mute = false;
    Step();
    EXPECT_NEAR(zv::NullAudioDevice::lastPeak(), 0.3f * BUS, 1e-5f);
    EXPECT_GT(source->timeSamples(), before);
}

TEST_F(AudioSourceTest, TwoOneShotsInOneFrameBothSound) {
    auto gem = Flat(0.25f, 0.2f);
    source->clip = gem;
    source->PlayOneShot(gem);
    source->PlayOneShot(gem);
    EXPECT_EQ(AudioMixer::Get().voiceCount(), 2u);
    // Room for 64 stereo frames. LATENCY_FRAMES must stay below 64, or the reads below would go
    // past the end.
    float out[2 * 64];
    AudioMixer::Get().Mix(out, 64);
    // The first frame leaves after the limiter's look-ahead.
    EXPECT_FLOAT_EQ(out[2 * AudioMixer::LATENCY_FRAMES], 0.5f * BUS);
    // The mono clip reaches left and right alike, each with the sum 0.25 + 0.25.
    EXPECT_FLOAT_EQ(out[2 * AudioMixer::LATENCY_FRAMES + 1], 0.5f * BUS);
    EXPECT_TRUE(source->isPlaying());
    // Any number overlap; Play on the same source does not cut them off.
    for (int i = 0; i < 10; ++i)
        source->PlayOneShot(gem, 0.01f);
    source->Play();
    // Two one-shots, ten more and the voice from Play make 13. Only 64 frames have been pulled,
    // far less than the 0.2 s clip, so the first two are still sounding.
    EXPECT_EQ(AudioMixer::Get().voiceCount(), 13u);
}

TEST_F(AudioSourceTest, GlobalPauseFreezesEveryVoice) {
    auto* other = scene().CreateGameObject("Hum")->AddComponent<zv::AudioSource>();
    other->clip = Flat(0.1f, 0.3f);
    other->loop = true;
    other->Play();
    source->clip = Flat(0.2f, 0.5f);
    source->Play();
    Step(3);
    zv::AudioListener::SetPause(true);
    int64_t a = source->timeSamples();
    int64_t b = other->timeSamples();
    // Four times the length of the non-looping clip: had its voice moved on, it would have ended
    // and isPlaying would be false.
    StepSeconds(2.0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(other->isPlaying());
    EXPECT_EQ(source->timeSamples(), a);
    EXPECT_EQ(other->timeSamples(), b);
    EXPECT_EQ(zv::NullAudioDevice::lastPeak(), 0.0f);

    zv::AudioListener::SetPause(false);
    Step();
    EXPECT_GT(source->timeSamples(), a);
    // Both voices are back in the same step: 0.2 + 0.1 = 0.3.
    EXPECT_NEAR(zv::NullAudioDevice::lastPeak(), 0.3f * BUS, 1e-5f);
}

// The window losing focus pauses the application: the hum stops where it
// is and goes on from there when focus returns. An advert's silence is the
// game's own and outlasts the focus.
TEST_F(AudioSourceTest, TheApplicationsPauseHoldsTheSoundApartFromTheGamesPause) {
    source->clip = Flat(0.2f, 0.5f);
    source->loop = true;
    source->Play();
    Step(3);
    engine->SendApplicationPause(true);
    // Read after the pause has been sent, so this is the place where the voice was frozen.
    int64_t at = source->timeSamples();
    StepSeconds(1.0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), at);
    EXPECT_EQ(zv::NullAudioDevice::lastPeak(), 0.0f);
    engine->SendApplicationPause(false);
    Step();
    EXPECT_GT(source->timeSamples(), at);
    EXPECT_GT(zv::NullAudioDevice::lastPeak(), 0.0f);

    zv::AudioListener::SetPause(true);
    // Focus is lost and regained while the listener's pause is on. The return lifts only the
    // application's pause, so the output must stay silent until the listener's is lifted too.
    engine->SendApplicationPause(true);
    engine->SendApplicationPause(false);
    Step();
    EXPECT_EQ(zv::NullAudioDevice::lastPeak(), 0.0f) << "focus came back during an advert";
    zv::AudioListener::SetPause(false);
    Step();
    EXPECT_GT(zv::NullAudioDevice::lastPeak(), 0.0f);
}

TEST_F(AudioSourceTest, VolumeScalesAndDisablingStops) {
    source->clip = Flat(0.5f, 1.0f);
    source->volume = 0.5f;
    source->Play();
    Step();
    // Clip level 0.5 times source volume 0.5 gives 0.25 before the bus gain.
    EXPECT_NEAR(zv::NullAudioDevice::lastPeak(), 0.25f * BUS, 1e-5f);
    // Disabling ends the voice at once, without waiting for a step; Play on a disabled source then
    // starts nothing and logs why.
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log->Contains("cannot play while disabled"));
}

TEST_F(AudioSourceTest, ADestroyedSourceSilencesItsVoices) {
    source->clip = Flat(0.5f, 1.0f);
    source->loop = true;
    source->Play();
    source->PlayOneShot(source->clip);
    // One voice loops and the other has nearly a second left, so neither could end by itself
    // within the single step below; a count of zero must come from the destruction.
    scene().Destroy(&source->gameObject());
    Step();
    EXPECT_EQ(AudioMixer::Get().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayWithoutAClipPlaysNothing) {
    source->Play();
    // A null one-shot clip is accepted and ignored, just as Play is with no clip set.
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(AudioMixer::Get().voiceCount(), 0u);
}

}  // namespace
