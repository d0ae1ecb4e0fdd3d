// SPDX-License-Identifier: MIT
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "tests/audio/WavBytes.h"
#include "tests/support/LogCapture.h"

namespace {

using zvtest::Wav;

// Feeds WAV bytes built in memory through AudioClip::FromWav and checks the channels, frames and
// samples that come out, then the files it refuses, then one whose data runs short. The last test
// goes the whole way from a file on disk through Resources, and for that it changes state shared
// by the process: the assets folder and the resource cache.
TEST(AudioClipTest, DecodesPcm16StereoAtTheMixerRate) {
    auto clip =
        zv::AudioClip::FromWav(Wav(1, 2, 48000, 16, zvtest::Pcm16({16384, -16384, 32767, -32768})), "t");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frames(), 2);
    // 16-bit samples are divided by 32768, so 16384 gives 0.5 and -32768 gives -1, while 32767
    // stays just below 1. All four results are exact in a float, so plain equality holds.
    EXPECT_EQ(clip->samples(), (std::vector<float>{0.5f, -0.5f, 32767.0f / 32768.0f, -1.0f}));
}

TEST(AudioClipTest, ResamplesFloatMonoFromOtherRates) {
    // 24000 Hz: every source frame becomes two.
    auto clip = zv::AudioClip::FromWav(Wav(3, 1, 24000, 32, zvtest::Float32({0.0f, 1.0f, 0.5f})), "t");
    ASSERT_TRUE(clip);
    // The clip still reports the file's own rate, though its samples are now at the mixer's.
    EXPECT_EQ(clip->sourceRate(), 24000);
    EXPECT_EQ(clip->frames(), 6);

    // A steady level keeps its length and its level.
    auto second =
        zv::AudioClip::FromWav(Wav(3, 1, 44100, 32, zvtest::Float32(std::vector<float>(44100, 0.1f))), "s");
    ASSERT_TRUE(second);
    EXPECT_NEAR(second->length(), 1.0f, 1e-3f);
    // Index 24000 is about half a second in, well away from both ends of the resampled clip.
    EXPECT_NEAR(second->samples()[24000], 0.1f, 1e-3f);
}

TEST(AudioClipTest, RefusesFilesItCannotPlayWithALogLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    // Twelve bytes with WAVE in its right place, so only the leading tag is wrong.
    std::vector<uint8_t> notRiff = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const Case cases[] = {
        {"not a wav", notRiff, "not a RIFF/WAVE"},
        {"empty", {}, "not a RIFF/WAVE"},
        {"mp3 inside", Wav(0x55, 1, 48000, 16, zvtest::Pcm16({0, 0})), "cannot read the WAV"},
        {"six channels", Wav(1, 6, 48000, 16, zvtest::Pcm16({0, 0, 0, 0, 0, 0})), "6 channels"},
        {"zero rate", Wav(1, 1, 0, 16, zvtest::Pcm16({0})), "cannot read the WAV"},
        {"under 8 kHz", Wav(1, 1, 4000, 16, zvtest::Pcm16(std::vector<int16_t>(64, 0))),
         "sample rate 4000 Hz is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a line logged for an earlier file cannot satisfy a
        // later one.
        zvtest::LogCapture log;
        EXPECT_EQ(zv::AudioClip::FromWav(c.bytes, "Prefabs/Audio/Bad"), nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(log.Contains("Prefabs/Audio/Bad"));
    }
}

TEST(AudioClipTest, ATruncatedDataChunkKeepsWhatIsThere) {
    zvtest::LogCapture log;
    // The header claims 4000 data bytes but only 6 follow: three mono 16-bit frames.
    auto clip = zv::AudioClip::FromWav(Wav(1, 1, 48000, 16, zvtest::Pcm16({100, 200, 300}), 4000), "cut");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 3);
    EXPECT_TRUE(log.Contains("cut short"));
}

TEST(AudioClipTest, ResourcesLoadWavFilesByPath) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("zorvane-audio-" + std::to_string(::getpid()));
    fs::create_directories(root / "Resources" / "Prefabs" / "Audio");
    auto bytes = Wav(1, 1, 48000, 16, zvtest::Pcm16(std::vector<int16_t>(4800, 1000)));
    // The unnamed stream closes at the end of this statement, so the file is complete before Load
    // opens it.
    std::ofstream(root / "Resources" / "Prefabs" / "Audio" / "Gem.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    zv::Paths::SetAssetsFolder(root.string());
    // Without this a clip cached earlier under the same path could be returned in place of the new
    // file.
    zv::Resources::ClearCache();
    auto clip = zv::Resources::Load<zv::AudioClip>("Prefabs/Audio/Gem");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-4f);
    EXPECT_EQ(clip->path, "Prefabs/Audio/Gem");
    zv::Resources::ClearCache();
    fs::remove_all(root);
}

}  // namespace
