// SPDX-License-Identifier: MIT
// The main menu's cross-promotion panel in the program's own scene, drawn in
// a hidden window: a real HTTP server on 127.0.0.1 answers the endpoint with
// a list whose video is made here with FFmpeg's encoder; the panel plays it,
// opens the app's link on a tap and goes when its video is broken. With the
// shipped placeholder host nothing is asked of the network at all.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Window.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Services.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"
#include "engine/video/DesktopVideoSource.h"
#include "game/GameSetup.h"
#include "game/services/CrossPromotion.h"
#include "game/services/SDKController.h"
#include "game/services/ServiceSettings.h"
#include "tests/game/screens/ScreenTest.h"
#include "tests/support/HiddenWindow.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestVideo.h"

namespace zvtest {
namespace {

using Response = TestHttpServer::Response;

class CrossPromotionMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        video = MakeTestVideo({});
        server = std::make_unique<TestHttpServer>([this](const std::string& target) {
            if (target.rfind(game::SDKController::ENDPOINT_PATH, 0) == 0)
                return Response{200, List(), {}, 0.0};
            if (target == "/promo.mp4")
                return Response{200, brokenVideo ? std::string(4000, 'x') : video, {}, 0.0};
            return Response{404, "", {}, 0.0};
        });
        ASSERT_TRUE(server->ok());
        game::ServiceSettings s = game::ServiceSettings::Load();
        if (!placeholderHost)
            s.crossPromotionHost = server->base();
        game::ServiceSettings::Override(s);
        auto op = std::make_unique<zv::RecordingUrlOpener>();
        opener = op.get();
        zv::UrlOpener::Set(std::move(op));
        zv::VideoSource::Set(std::make_unique<zv::DesktopVideoSource>());
        ScreenTest::SetUp();
        window = zvtest::OpenHiddenWindow(540, 960);
        if (!window)
            GTEST_SKIP() << zvtest::NO_GL_DISPLAY;
        // The scene draws from here on, as the window's front end has it.
        scene().GetSystem<zv::Renderer>();
    }
    void TearDown() override {
        // The GPU copies go with the context; the scene goes first.
        engine.reset();
        window.reset();
        ScreenTest::TearDown();
        server.reset();
        zv::UrlOpener::Set(nullptr);
        zv::VideoSource::Set(nullptr);
        game::ServiceSettings::Override(std::nullopt);
    }
    // The program's own scene and services, over a list cached by an earlier
    // run (the first menu of a first run shows nothing until a fetch is done).
    void BuildScene() override {
        zv::PlayerPrefs::SetString(game::SDKController::CACHE_KEY, game::WrapCrossPromotionBody(List()));
        zv::PlayerPrefs::Save();
        ASSERT_TRUE(game::BuildScene(*engine, {}));
        gm = game::GameManager::Instance();
        ui = game::UIManager::Instance();
        ASSERT_NE(ui, nullptr);
    }

    std::string List() const {
        return "[{\"Platform\":1,\"Package\":\"com.example.rolling\",\"Title\":\"Rolling Tide\","
               "\"Description\":\"A game\",\"URL\":\"https://store.example.com/rolling\",\"VideoURL\":\"" +
               server->base() + "/promo.mp4\"}]";
    }

    game::CPVideo* Panel() {
        game::SDKController* sdk = game::SDKController::Instance();
        return sdk ? sdk->cpVideo.Get() : nullptr;
    }

    // Frames with real time passing, for the HTTP and decoder threads.
    bool StepUntilReal(const std::function<bool()>& done, double seconds = 10.0) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Step();
        }
        return done();
    }

    // The drawn pixels (RGB) inside an object's rectangle on screen.
    std::vector<uint8_t> PixelsOf(zv::GameObject& object) {
        std::vector<uint8_t> frame;
        int w = 0;
        int h = 0;
        EXPECT_TRUE(scene().GetSystem<zv::Renderer>().ReadFrame(frame, w, h));
        zv::Rect r = object.GetComponent<zv::RectTransform>()->GetWorldRect();
        std::vector<uint8_t> out;
        for (int y = static_cast<int>(r.min.y) + 2; y < static_cast<int>(r.max.y) - 2; ++y) {
            for (int x = static_cast<int>(r.min.x) + 2; x < static_cast<int>(r.max.x) - 2; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                size_t i =
                    (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                out.insert(out.end(), {frame[i], frame[i + 1], frame[i + 2]});
            }
        }
        return out;
    }

    bool placeholderHost = false;
    bool brokenVideo = false;
    std::string video;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<zv::Window> window;
    zv::RecordingUrlOpener* opener = nullptr;
};

TEST_F(CrossPromotionMenuTest, TheMenuPlaysTheVideoAndATapOpensTheAppsLink) {
    WaitForMenu();
    game::CPVideo* panel = Panel();
    ASSERT_NE(panel, nullptr) << "the main menu's template has the panel";
    ASSERT_TRUE(panel->gameObject().activeInHierarchy());
    EXPECT_EQ(panel->gameTitle->text, "Rolling Tide");
    zv::VideoPlayer* player = panel->videoPlayer.Get();
    ASSERT_TRUE(StepUntilReal([&] { return player->framesShown() > 0; })) << player->error();
    zv::GameObject& screen = player->gameObject();
    Step();
    std::vector<uint8_t> first = PixelsOf(screen);
    int shown = player->framesShown();
    Step(3);
    ASSERT_GT(player->framesShown(), shown);
    std::vector<uint8_t> second = PixelsOf(screen);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    size_t changed = 0;
    for (size_t i = 0; i < first.size(); ++i)
        changed += std::abs(first[i] - second[i]) > 16;
    EXPECT_GT(changed, first.size() / 20) << "the panel shows the video's next picture";

    // Play, the shop and the settings stay clear of the panel.
    for (zv::Button* button :
         {ui->uiMainMenu->play.Get(), ui->uiMainMenu->skin.Get(), ui->uiMainMenu->settings.Get()}) {
        zv::Rect b = button->gameObject().GetComponent<zv::RectTransform>()->GetWorldRect();
        zv::Rect p = panel->gameObject().GetComponent<zv::RectTransform>()->GetWorldRect();
        bool overlap = b.min.x < p.max.x && p.min.x < b.max.x && b.min.y < p.max.y && p.min.y < b.max.y;
        EXPECT_FALSE(overlap) << button->gameObject().name;
    }

    // A tap on the card opens the promoted app's link.
    zv::Rect card = panel->gameObject().GetComponent<zv::RectTransform>()->GetWorldRect();
    glm::vec2 point((card.min.x + card.max.x) * 0.5f, card.min.y + 10.0f);
    ASSERT_EQ(scene().GetSystem<zv::UIInputSystem>().ButtonAt(point),
              panel->gameObject().GetComponent<zv::Button>());
    Tap(point);
    Step(2);
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://store.example.com/rolling"});

    // Its close control hides it; Play is untouched by all of this.
    zv::Button* close = nullptr;
    for (zv::Button* b : panel->gameObject().GetComponentsInChildren<zv::Button>())
        if (b->gameObject().name == "Close")
            close = b;
    ASSERT_TRUE(TapButton(close));
    EXPECT_FALSE(panel->gameObject().activeInHierarchy());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(opener->opened.size(), 1u);
    EXPECT_TRUE(ErrorLines().empty()) << (ErrorLines().empty() ? "" : ErrorLines().front());
}

class BrokenVideoMenuTest : public CrossPromotionMenuTest {
protected:
    void SetUp() override {
        brokenVideo = true;
        CrossPromotionMenuTest::SetUp();
    }
};

TEST_F(BrokenVideoMenuTest, AVideoThatCannotBeDecodedHidesThePanel) {
    WaitForMenu();
    game::CPVideo* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(StepUntilReal([&] { return panel->videoPlayer->failed(); }));
    Step();
    EXPECT_FALSE(panel->gameObject().activeInHierarchy());
    EXPECT_EQ(log->Count("VideoPlayer:"), 1);
    // The menu itself goes on: Play starts the level.
    EnterGameplay();
    EXPECT_EQ(ui->currState, game::UISTATE::GAMEPLAY);
}

class PlaceholderHostMenuTest : public CrossPromotionMenuTest {
protected:
    void SetUp() override {
        placeholderHost = true;
        CrossPromotionMenuTest::SetUp();
    }
};

// The shipped settings name a placeholder host: no list is fetched, and
// even a list cached by an earlier build (whose video is on the local
// server) shows nothing and fetches nothing.
TEST_F(PlaceholderHostMenuTest, NoRequestIsMade) {
    game::SDKController* sdk = game::SDKController::Instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_FALSE(sdk->crossPromotionOn());
    EXPECT_FALSE(sdk->fetching());
    WaitForMenu();
    StepUntilReal([] { return false; }, 0.5);
    EXPECT_FALSE(sdk->fetching());
    EXPECT_TRUE(server->targets().empty());
    game::CPVideo* panel = Panel();
    EXPECT_TRUE(!panel || !panel->gameObject().activeInHierarchy());
}

TEST(CrossPromotionHostTest, PlaceholderAndEmptyHostsAreOff) {
    struct Case {
        const char* host;
        bool on;
    };
    for (const Case& c :
         {Case{"https://promo.zorvane.invalid", false}, Case{"", false}, Case{"https://promo.example", false},
          Case{"http://games.test:8080", false}, Case{"https://PROMO.ZORVANE.INVALID.", false},
          Case{"ftp://promo.zorvane.com", false}, Case{"https://", false},
          Case{"https://promo.zorvane.com", true}, Case{"http://127.0.0.1:8000", true},
          Case{"https://invalid.zorvane.com", true}})
        EXPECT_EQ(game::IsCrossPromotionHost(c.host), c.on) << c.host;
    // The shipped settings keep it off.
    EXPECT_FALSE(game::IsCrossPromotionHost(game::ServiceSettings::Load().crossPromotionHost));
}

}  // namespace
}  // namespace zvtest
