// SPDX-License-Identifier: MIT
// The video panel player's decoding: a small video made here with FFmpeg's
// own encoder, decoded into frames that loop; files the player must refuse
// before or while decoding; the player fed from a real HTTP server on
// 127.0.0.1.
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/platform/VideoSource.h"
#include "engine/render/RawImage.h"
#include "engine/render/Texture.h"
#include "engine/video/DesktopVideoSource.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestVideo.h"

namespace {

namespace fs = std::filesystem;
using zvtest::MakeTestVideo;
using zvtest::TestVideoOptions;

// Decodes `bytes` on a thread of its own, as the desktop source does, and
// collects up to `count` frames; the stream is closed afterwards.
struct Decoded {
    std::vector<zv::VideoFrame> frames;
    bool failed = false;
    std::string error;
};

Decoded Decode(const std::string& bytes, const zv::VideoLimits& limits, size_t count) {
    zv::VideoStream stream;
    std::thread producer([&] { zv::DecodeVideo(bytes, limits, stream); });
    Decoded out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.frames.size() < count && !stream.failed() && !stream.ended() &&
           std::chrono::steady_clock::now() < deadline) {
        if (std::optional<double> next = stream.NextTime()) {
            std::optional<zv::VideoFrame> frame = stream.TakeDue(*next);
            if (frame)
                out.frames.push_back(std::move(*frame));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    out.failed = stream.failed();
    out.error = stream.error();
    stream.Close();
    producer.join();
    return out;
}

TEST(VideoDecodeTest, FramesComeScaledInOrderAndLoopOnWithGrowingTimes) {
    TestVideoOptions video;
    video.width = 320;
    video.height = 180;
    video.frames = 6;
    video.fps = 12;
    std::string bytes = MakeTestVideo(video);
    ASSERT_FALSE(bytes.empty());
    zv::VideoLimits limits;
    limits.frameMaxSide = 160;
    Decoded d = Decode(bytes, limits, 15);
    ASSERT_FALSE(d.failed) << d.error;
    ASSERT_EQ(d.frames.size(), 15u);
    for (size_t i = 0; i < d.frames.size(); ++i) {
        const zv::VideoFrame& f = d.frames[i];
        EXPECT_EQ(f.width, 160);
        EXPECT_EQ(f.height, 90);
        ASSERT_EQ(f.rgba.size(), 160u * 90u * 4u);
        // 1/12 s apart, through the loops: frame 6 is the first picture again, half a second on.
        EXPECT_NEAR(f.time, static_cast<double>(i) / 12.0, 1e-3) << i;
    }
    EXPECT_NE(d.frames[0].rgba, d.frames[1].rgba) << "each frame is a picture of its own";
    // The second loop shows the same pictures again (lossy, so nearly).
    int differing = 0;
    for (size_t b = 0; b < d.frames[0].rgba.size(); ++b)
        differing += std::abs(d.frames[0].rgba[b] - d.frames[6].rgba[b]) > 24;
    EXPECT_LT(differing, static_cast<int>(d.frames[0].rgba.size() / 50));
}

TEST(VideoDecodeTest, WithoutLoopingTheStreamEndsAfterItsFrames) {
    std::string bytes = MakeTestVideo({});
    zv::VideoLimits limits;
    limits.loop = false;
    Decoded d = Decode(bytes, limits, 100);
    EXPECT_FALSE(d.failed) << d.error;
    EXPECT_EQ(d.frames.size(), 12u);
}

TEST(VideoDecodeTest, AFrameCapEndsEachPassEarly) {
    std::string bytes = MakeTestVideo({});
    zv::VideoLimits limits;
    limits.maxFrames = 3;
    Decoded d = Decode(bytes, limits, 7);
    ASSERT_EQ(d.frames.size(), 7u);
    // Passes of three frames: the fourth frame is the first picture again.
    EXPECT_NEAR(d.frames[3].time, 3.0 / 12.0, 1e-3);
    int differing = 0;
    for (size_t b = 0; b < d.frames[0].rgba.size(); ++b)
        differing += std::abs(d.frames[0].rgba[b] - d.frames[3].rgba[b]) > 24;
    EXPECT_LT(differing, static_cast<int>(d.frames[0].rgba.size() / 50));
}

// Files the player refuses, each with the reason in the stream's error.
struct RefusedCase {
    const char* name;
    std::function<std::string()> bytes;
    std::function<void(zv::VideoLimits&)> limits;
    const char* reason;
};

class RefusedVideoTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedVideoTest, FailsWithItsReasonAndNoFrame) {
    const RefusedCase& c = GetParam();
    zv::VideoLimits limits;
    if (c.limits)
        c.limits(limits);
    Decoded d = Decode(c.bytes(), limits, 1);
    EXPECT_TRUE(d.failed);
    EXPECT_TRUE(d.frames.empty());
    EXPECT_NE(d.error.find(c.reason), std::string::npos) << d.error;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedVideoTest,
    ::testing::Values(RefusedCase{"Empty", [] { return std::string(); }, {}, "empty"},
                      RefusedCase{"NotAVideo", [] { return std::string(5000, 'x'); }, {}, "container"},
                      RefusedCase{"HtmlPage",
                                  [] { return std::string("<html><body>Not found</body></html>"); },
                                  {},
                                  "container"},
                      RefusedCase{"Truncated", [] { return MakeTestVideo({}).substr(0, 600); }, {}, ""},
                      RefusedCase{"TooManyBytes", [] { return MakeTestVideo({}); },
                                  [](zv::VideoLimits& l) { l.maxBytes = 1000; }, "bytes"},
                      RefusedCase{"TooLargeAPicture",
                                  [] {
                                      TestVideoOptions o;
                                      o.width = 320;
                                      o.height = 180;
                                      return MakeTestVideo(o);
                                  },
                                  [](zv::VideoLimits& l) { l.maxSide = 256; }, "320x180"},
                      RefusedCase{"TooLong",
                                  [] {
                                      TestVideoOptions o;
                                      o.frames = 36;
                                      return MakeTestVideo(o);
                                  },
                                  [](zv::VideoLimits& l) { l.maxSeconds = 2.0; }, "lasts"},
                      RefusedCase{"OtherContainer",
                                  [] {
                                      TestVideoOptions o;
                                      o.container = "avi";
                                      return MakeTestVideo(o);
                                  },
                                  {},
                                  "container"}),
    [](const auto& info) { return std::string(info.param.name); });

class VideoPlayerTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        zv::VideoSource::Set(std::make_unique<zv::DesktopVideoSource>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        server.reset();
        EngineTest::TearDown();
        zv::VideoSource::Set(nullptr);
    }

    zv::VideoPlayer* MakePlayer(const std::string& url) {
        zv::GameObject* object = scene().CreateGameObject("Video");
        target = object->AddComponent<zv::RawImage>();
        auto* player = object->AddComponent<zv::VideoPlayer>();
        player->target = target;
        player->url = url;
        return player;
    }

    // Frames with real time passing, for the HTTP thread.
    bool StepUntilReal(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step();
        }
        return done();
    }

    std::unique_ptr<zvtest::TestHttpServer> server;
    zv::RawImage* target = nullptr;
};

TEST_F(VideoPlayerTest, PlaysAFetchedVideoIntoItsTargetFrameByFrame) {
    std::string video = MakeTestVideo({});
    server = std::make_unique<zvtest::TestHttpServer>([video](const std::string&) {
        return zvtest::TestHttpServer::Response{200, video, {}, 0.0};
    });
    zv::VideoPlayer* player = MakePlayer(server->base() + "/promo.mp4");
    ASSERT_TRUE(player->Play());
    EXPECT_EQ(target->texture, nullptr) << "the poster shows until the first picture";
    ASSERT_TRUE(StepUntilReal([&] { return player->framesShown() > 0; }));
    ASSERT_NE(target->texture, nullptr);
    std::vector<uint8_t> first = target->texture->pixels();
    // The video has 12 pictures a second: the next one is due a tenth of a
    // second on, and headless frames have it ready whatever the decoder's speed.
    StepSeconds(0.1);
    EXPECT_EQ(player->framesShown(), 2);
    EXPECT_NE(target->texture->pixels(), first);
    // Played on past its end: it loops.
    StepSeconds(2.0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_GE(player->framesShown(), 24);
    EXPECT_EQ(server->targets(), std::vector<std::string>{"/promo.mp4"});
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    // Played again (the menu's next visit): from the file already fetched.
    ASSERT_TRUE(player->Play());
    ASSERT_TRUE(StepUntilReal([&] { return player->framesShown() > 0; }));
    EXPECT_EQ(server->targets().size(), 1u);
}

TEST_F(VideoPlayerTest, AVideoThatCannotBeFetchedOrDecodedFailsWithOneLine) {
    for (int status : {404, 200}) {
        server = std::make_unique<zvtest::TestHttpServer>([status](const std::string&) {
            return zvtest::TestHttpServer::Response{status, "<html>gone</html>", {}, 0.0};
        });
        zv::VideoPlayer* player = MakePlayer(server->base() + "/broken.mp4");
        int before = log->Count("VideoPlayer:");
        ASSERT_TRUE(player->Play());
        ASSERT_TRUE(StepUntilReal([&] { return player->failed(); })) << status;
        Step(5);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(log->Count("VideoPlayer:"), before + 1) << status;
        EXPECT_EQ(target->texture, nullptr);
    }
}

// Without the decoder installed (the default form, as in the stage tools)
// every video is refused at once: one line says why, nothing is fetched,
// and the player fails as for a broken file, so its panel hides.
TEST_F(VideoPlayerTest, WithoutTheDecoderEveryVideoFailsWithOneLine) {
    zv::VideoSource::Set(nullptr);
    std::string video = MakeTestVideo({});
    server = std::make_unique<zvtest::TestHttpServer>([video](const std::string&) {
        return zvtest::TestHttpServer::Response{200, video, {}, 0.0};
    });
    zv::VideoPlayer* player = MakePlayer(server->base() + "/promo.mp4");
    int before = log->Count("VideoPlayer:");
    player->Play();
    Step(5);
    EXPECT_TRUE(player->failed());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(log->Count("VideoPlayer:"), before + 1);
    EXPECT_EQ(log->Count("no video decoder in this program"), 1);
    EXPECT_TRUE(server->targets().empty());
    EXPECT_EQ(target->texture, nullptr);
}

// The decoder is a module loaded at the first video: the build tree's is
// found from the suite's program and decodes (every decoding test above goes
// through it).
TEST(VideoDecoderModuleTest, TheBuildsModuleIsFoundAndLoads) {
    std::shared_ptr<zv::VideoDecoderModule> module = zv::VideoDecoderModule::Default();
    EXPECT_EQ(module->path(), zv::Paths::LibraryFolder() + "/zorvane-video.so");
    EXPECT_NE(module->Get(), nullptr);
    EXPECT_FALSE(module->missing());
}

// A module that is not there, is not a shared object or lacks the factory:
// one line says so (once, however many videos), every video fails as
// without a decoder, so the panel hides, and nothing is fetched.
TEST_F(VideoPlayerTest, WithoutTheDecoderModuleVideosFailWithOneLineAndNothingIsFetched) {
    fs::path folder = fs::temp_directory_path() / "zv-video-module-test";
    fs::create_directories(folder);
    std::ofstream(folder / "not-a-module.so") << "not a shared object\n";
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::terminate), &info), 0);
    const std::pair<std::string, std::string> cases[] = {
        {(folder / "zorvane-video.so").string(), "cannot open shared object file"},
        {(folder / "not-a-module.so").string(), "not-a-module.so"},
        {info.dli_fname, "no zv_create_video_decoder in it"},
    };
    std::string video = MakeTestVideo({});
    server = std::make_unique<zvtest::TestHttpServer>([video](const std::string&) {
        return zvtest::TestHttpServer::Response{200, video, {}, 0.0};
    });
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        auto module = std::make_shared<zv::VideoDecoderModule>(path);
        zv::VideoSource::Set(std::make_unique<zv::DesktopVideoSource>(module));
        int warnings = log->Count("VideoSource: no video decoder, videos are not shown (" + path + ": ");
        int players = log->Count("VideoPlayer:");
        for (int i = 0; i < 2; ++i) {
            zv::VideoPlayer* player = MakePlayer(server->base() + "/promo.mp4");
            player->Play();
            ASSERT_TRUE(StepUntilReal([&] { return player->failed(); })) << i;
            EXPECT_FALSE(player->isPlaying());
            EXPECT_EQ(target->texture, nullptr);
        }
        EXPECT_TRUE(module->missing());
        EXPECT_EQ(log->Count("VideoSource: no video decoder, videos are not shown (" + path + ": "),
                  warnings + 1);
        EXPECT_EQ(log->Count(why), 1);
        EXPECT_EQ(log->Count("VideoPlayer:"), players + 2);
    }
    EXPECT_TRUE(server->targets().empty());
    fs::remove_all(folder);
}

TEST_F(VideoPlayerTest, OnlyWebUrlsArePlayed) {
    auto recording = std::make_unique<zv::RecordingVideoSource>();
    zv::RecordingVideoSource* source = recording.get();
    zv::VideoSource::Set(std::move(recording));
    for (const char* url : {"file:///etc/passwd", "ftp://example.com/a.mp4", "", "--help"}) {
        zv::VideoPlayer* player = MakePlayer(url);
        EXPECT_FALSE(player->Play()) << url;
        EXPECT_TRUE(player->failed()) << url;
    }
    EXPECT_TRUE(source->opened.empty());
    zv::VideoSource::Set(nullptr);
}

}  // namespace
