// SPDX-License-Identifier: MIT
// The SDL device's callback thread mixing while the main thread changes
// voices; the TSan build checks this for data races.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioDevice.h"

namespace {

using zv::AudioMixer;
using Clock = std::chrono::steady_clock;

// Opens the SDL device on the dummy driver and lets its callback pull the shared mixer while the
// test starts, stops, pauses and queries voices. Since the other thread keeps its own time,
// results are awaited: WaitFor asks every millisecond until the limit, and once more after it, so
// a condition met during the last sleep still counts. The device is closed before the mixer is
// reset.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before Open, since SDL reads it when audio starts. The dummy driver needs no
        // sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioMixer::Get().Reset();
        ASSERT_TRUE(zv::SdlAudioDevice::Open());
    }
    void TearDown() override {
        zv::SdlAudioDevice::Close();
        AudioMixer::Get().Reset();
    }
};

TEST_F(SdlAudioDeviceTest, TheCallbackThreadPullsVoicesToTheirEnd) {
    EXPECT_TRUE(zv::SdlAudioDevice::IsOpen());
    // A twentieth of a second; the five seconds allowed below are only a ceiling for a slow
    // machine.
    auto shortClip = zv::AudioClip::FromSamples(std::vector<float>(AudioMixer::SAMPLE_RATE / 20, 0.1f), 1,
                                                AudioMixer::SAMPLE_RATE);
    zv::VoiceId voice = AudioMixer::Get().Start(shortClip, 1.0f, false, false);
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(WaitFor([&] { return !AudioMixer::Get().IsPlaying(voice); }, std::chrono::seconds(5)));
    EXPECT_GT(zv::SdlAudioDevice::callbackCount(), 0);
}

TEST_F(SdlAudioDeviceTest, TheMainThreadChangesVoicesWhileTheDeviceMixes) {
    auto loopClip =
        zv::AudioClip::FromSamples(std::vector<float>(4800 * 2, 0.05f), 2, AudioMixer::SAMPLE_RATE);
    // Compared as a difference below, so callbacks counted before this point do not matter.
    long startCallbacks = zv::SdlAudioDevice::callbackCount();
    std::vector<zv::VoiceId> voices;
    auto end = Clock::now() + std::chrono::milliseconds(300);
    int round = 0;
    while (Clock::now() < end) {
        voices.push_back(AudioMixer::Get().Start(loopClip, 0.5f, true, round % 3 == 0));
        AudioMixer::Get().SetVolume(voices.front(), static_cast<float>(round % 10) / 10.0f);
        AudioMixer::Get().SetPaused(round % 7 == 0);
        // At most eight voices are kept, the oldest stopped first. They all loop, so those left in
        // the list must still be playing at the end.
        if (voices.size() > 8) {
            AudioMixer::Get().Stop(voices.front());
            voices.erase(voices.begin());
        }
        EXPECT_GE(AudioMixer::Get().Position(voices.back()), 0);
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last round may have left the mixer paused, as every seventh one does.
    AudioMixer::Get().SetPaused(false);
    EXPECT_TRUE(WaitFor([&] { return zv::SdlAudioDevice::callbackCount() > startCallbacks + 2; },
                        std::chrono::seconds(5)));
    for (zv::VoiceId v : voices)
        EXPECT_TRUE(AudioMixer::Get().IsPlaying(v));
}

}  // namespace
