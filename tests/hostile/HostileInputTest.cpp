// SPDX-License-Identifier: MIT
// Files built to make a reader do unbounded work, overflow a number or reach
// undefined behaviour (they are kept in inputs/ and seed the fuzzers). Each is
// refused with one line naming it and the limit, or played safely.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/platform/VideoSource.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/video/DesktopVideoSource.h"
#include "game/play/E_Environment.h"
#include "tests/audio/WavBytes.h"
#include "tests/support/LogCapture.h"

namespace {

const std::string INPUTS = ZV_HOSTILE_INPUTS;

std::string Read(const std::string& name) {
    std::ifstream in(INPUTS + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Refusal {
    const char* file;
    const char* logged;
};

TEST(HostileInputTest, SoundFilesOutsideWhatPlaysAreRefused) {
    const Refusal cases[] = {
        {"rate-1hz.wav", "sample rate 1 Hz is out of range (8000 to 192000)"},
        {"rate-384khz.wav", "sample rate 384000 Hz is out of range"},
        {"wav-no-samples.wav", "has no samples"},
        {"wav-fmt-claims-4gb.wav", "chunk \"fmt \" claims 4294967280 bytes, the file has 152"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file);
        zvtest::LogCapture log;
        EXPECT_EQ(zv::AudioClip::LoadWavFile(INPUTS + "/" + c.file, c.file), nullptr);
        EXPECT_TRUE(log.Contains(std::string("AudioClip ") + c.file + ": " + c.logged));
    }
    // Longer than a clip may be: 8 kHz mono 16-bit, one second over.
    const auto seconds = static_cast<size_t>(zv::AudioClip::MAX_SECONDS) + 1;
    auto longClip = zvtest::Wav(1, 1, 8000, 16, std::vector<uint8_t>(seconds * 8000 * 2, 0));
    zvtest::LogCapture log;
    EXPECT_EQ(zv::AudioClip::FromWav(longClip, "Long"), nullptr);
    EXPECT_TRUE(log.Contains("AudioClip Long: is 301 s long (at most 300 s)"));
}

// The video panel's files are refused before a picture is decoded: a
// picture wider than the player takes, a video longer than it plays, a
// container or a codec it does not speak.
TEST(HostileInputTest, VideosOutsideWhatThePanelPlaysAreRefused) {
    const Refusal cases[] = {
        {"video-2000x16.mp4", "the picture is 2000x16 (at most 1920 a side)"},
        {"video-lasts-121s.mp4", "the video lasts 121 s (at most 120 s)"},
        {"video-in-avi.avi", "not a video in a container this game plays"},
        {"video-mjpeg-codec.mp4", "the video's codec mjpeg is not one this game plays"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file);
        zv::VideoStream stream;
        zv::DecodeVideo(Read(c.file), zv::VideoLimits{}, stream);
        EXPECT_TRUE(stream.failed());
        EXPECT_FALSE(stream.NextTime().has_value());
        EXPECT_EQ(stream.error().rfind(c.logged, 0), 0u) << stream.error();
    }
}

TEST(HostileInputTest, ADataChunkClaimingMoreThanTheFileKeepsWhatIsThere) {
    // Its header claims 4 GB, which the reader must not set aside.
    zvtest::LogCapture log;
    auto clip = zv::AudioClip::LoadWavFile(INPUTS + "/wav-data-claims-4gb.wav", "claims-4gb");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sourceRate(), 22050);
    EXPECT_NEAR(clip->length(), (2058.0 - 44) / 2 / 22050, 1e-3);
    EXPECT_TRUE(log.Contains("AudioClip claims-4gb: data chunk cut short"));
}

TEST(HostileInputTest, HugeFloatSamplesReachTheDeviceAsFiniteSamples) {
    auto clip = zv::AudioClip::LoadWavFile(INPUTS + "/float-3e38.wav", "float-3e38");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    for (float s : clip->samples())
        ASSERT_TRUE(std::isfinite(s) && std::abs(s) <= 1.5f) << s;

    // A voice whose volume went bad still leaves the mixer as finite samples.
    auto& mixer = zv::AudioMixer::Get();
    mixer.Reset();
    mixer.Start(clip, std::numeric_limits<float>::infinity(), false, false);
    mixer.Start(clip, 1.0f, false, false);
    std::vector<float> out(512 * zv::AudioMixer::CHANNELS);
    mixer.Mix(out.data(), 512);
    for (float s : out)
        ASSERT_TRUE(std::isfinite(s) && s >= -1.0f && s <= 1.0f) << s;
    mixer.Reset();
}

TEST(HostileInputTest, PicturesAreMeasuredBeforeTheyAreDecoded) {
    const Refusal cases[] = {
        {"png-8192-16bit.png", "refused size 8192x8192 (at most 4096 a side)"},
        {"png-5000x1.png", "refused size 5000x1"},
        {"png-zero-wide.png", "Texture png-zero-wide.png: not a readable image"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file);
        zvtest::LogCapture log;
        std::string bytes = Read(c.file);
        EXPECT_EQ(zv::Texture::Decode(c.file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

// The address space this process uses now, from /proc/self/statm (pages).
size_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Caps this process's address space at `headroom` bytes above what it uses
// now, runs `check` and exits with its result.
[[noreturn]] void ExitWithinAddressSpace(size_t headroom, const std::function<bool()>& check) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + headroom;
    setrlimit(RLIMIT_AS, &limit);
    std::_Exit(check() ? 0 : 1);
}

// Runs `check` in a child process whose address space may grow by at most
// `headroom` bytes: an allocation beyond that fails there as it would on a
// small device.
void ExpectWithinAddressSpace(size_t headroom, const std::function<bool()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithinAddressSpace(headroom, check), ::testing::ExitedWithCode(0), "");
}

// A few bytes that claim gigabytes of compressed data, and a picture of one
// pixel whose compressed data inflates to 100 MiB: each is decided within a
// small, fixed amount of memory, with at most one line.
TEST(HostileInputTest, PicturesDecodeWithinBoundedMemory) {
    struct Case {
        const char* file;
        const char* logged;  // nullptr: decodes to its one pixel
    };
    const Case cases[] = {
        {"png-idat-claims-2gb.png",
         "Texture png-idat-claims-2gb.png: not a readable image (the file ends inside a chunk"},
        {"png-idat-inflates-100mb.png", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = Read(c.file);
        auto check = [&] {
            zvtest::LogCapture log;
            auto texture =
                zv::Texture::Decode(c.file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            std::vector<std::string> lines = log.Lines();
            if (c.logged)
                return !texture && lines.size() == 1 && lines[0].find(c.logged) != std::string::npos;
            return texture && texture->width() == 1 && texture->height() == 1 &&
                   texture->pixels() == std::vector<uint8_t>{0x10, 0x20, 0x30, 0xff} && lines.empty();
        };
        EXPECT_TRUE(check());
        // The sanitizers' allocators do not run under a capped address space.
        if (!SANITIZED)
            ExpectWithinAddressSpace(size_t{128} << 20, check);
    }
}

TEST(HostileInputTest, ModelsWithOverflowingCoordinatesAreRefused) {
    for (const char* file : {"obj-3e38.obj", "obj-inf-normal.obj"}) {
        SCOPED_TRACE(file);
        zvtest::LogCapture log;
        EXPECT_EQ(zv::Mesh::ParseObj(file, Read(file)), nullptr);
        EXPECT_TRUE(log.Contains(std::string("Mesh ") + file + ".obj: a coordinate is not a number within"));
    }
    // Large but usable corners give a finite unit normal.
    auto mesh = zv::Mesh::ParseObj("Big", "v 1e6 0 0\nv -1e6 1e6 0\nv 0 -1e6 1e6\nf 1 2 3\n");
    ASSERT_TRUE(mesh);
    for (const zv::MeshVertex& v : mesh->vertices)
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
}

TEST(HostileInputTest, StageFilesOutsideWhatABoardHoldsAreRefused) {
    const Refusal cases[] = {
        {"stage-2002-objects.txt", "has 2002 objects, more than the 256 a stage may have"},
        {"stage-1747-coins-piled.txt", "has 1747 objects, more than the 256 a stage may have"},
        {"stage-scale-0.txt", "objs[1]: \"s.y\" is 0; a scale needs every axis"},
        {"stage-position-1e308.txt", "objs[1]: \"p.x\" is 1e+308, outside [-1e9, 1e9]"},
        {"stage-position-3.4e38.txt", "objs[1]: \"p.y\" is 3.4e+38, outside"},
        {"stage-rotation-minus-1e308.txt", "objs[1]: \"r.y\" is -1e+308, outside"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        EXPECT_EQ(game::E_Environment::FromJson(Read(c.file), error), nullptr);
        EXPECT_NE(error.find(c.logged), std::string::npos) << error;
    }
}

class HostileEngineTest : public ::testing::Test {
protected:
    std::unique_ptr<zv::Engine> Start(const std::string& folder) {
        zv::EngineOptions options;
        options.dataDir = ::testing::TempDir();
        options.assetsDir = INPUTS + "/" + folder;
        return std::make_unique<zv::Engine>(options);
    }
    zvtest::LogCapture log;
};

TEST_F(HostileEngineTest, FixedStepOutsideItsRangeKeepsTheDefault) {
    for (const char* folder : {"fixed-step-1e-30", "fixed-step-1s"}) {
        SCOPED_TRACE(folder);
        log.Clear();
        auto engine = Start(folder);
        EXPECT_FLOAT_EQ(zv::Time::fixedDeltaTime, 0.02f);
        EXPECT_TRUE(log.Contains("Time.json: fixedDeltaTime"));
        EXPECT_TRUE(log.Contains("is outside [0.001, 0.1]"));
    }
}

TEST_F(HostileEngineTest, ALongFrameRunsAtMostTwentyFixedSteps) {
    auto engine = Start("fixed-step-1e-30");
    zv::Time::fixedDeltaTime = 0.001f;
    engine->Frame(0.3);
    EXPECT_EQ(zv::Time::fixedStepCount, 20);
    EXPECT_LT(engine->fixedAccumulator(), 0.001 + 1e-9) << "the rest of the stall is dropped";
    engine->Frame(1.0 / 60);
    EXPECT_GE(zv::Time::fixedStepCount, 36);
    EXPECT_LE(zv::Time::fixedStepCount, 37);
}

TEST_F(HostileEngineTest, TemplateNumbersOutsideTheirFieldsAreRefused) {
    auto engine = Start(".");
    const Refusal cases[] = {
        {"Hostile/NodeIndexMax", "\"$node\" is the reader's own"},
        {"Hostile/IntField1e308",
         "sortingOrder: expected a number from -2147483648 to 2147483647, found 1e+308"},
        {"Hostile/IntFieldMinus3e10", "fillOrigin: expected a number from"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file);
        log.Clear();
        EXPECT_EQ(zv::Resources::LoadTemplate(c.file), nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(log.Contains(c.file));
    }
}

}  // namespace
