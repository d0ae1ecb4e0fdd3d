// SPDX-License-Identifier: MIT
// A level played through the real screens, from the menu's Play to the win,
// with the desktop analytics forms: their JSON-lines file tells the story.
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Services.h"
#include "game/GameSetup.h"
#include "game/screens/GameEvents.h"
#include "game/services/ServiceSettings.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

class PlayedLevelAnalyticsTest : public ScreenTest {
protected:
    void SetUp() override {
        game::ServiceSettings s = game::ServiceSettings::Load();
        s.crossPromotionHost = "http://127.0.0.1:9";
        game::ServiceSettings::Override(s);
        zv::AdsSdk::Set(std::unique_ptr<zv::AdsSdk>(new zv::RecordingAdsSdk()));
        zv::AttributionService::Set(std::make_unique<zv::RecordingAttributionService>());
        zv::GameAnalytics::Set(nullptr);
        zv::SocialSdk::Set(nullptr);
        ScreenTest::SetUp();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        zv::AdsSdk::Set(nullptr);
        zv::AttributionService::Set(nullptr);
        game::ServiceSettings::Override(std::nullopt);
    }
    // The program's own scene with its own services (no recording screen services).
    void BuildScene() override {
        ASSERT_TRUE(game::BuildScene(*engine, {}));
        gm = game::GameManager::Instance();
        ui = game::UIManager::Instance();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(ui, nullptr);
    }

    // "kind event-or-status payload" for each line of the file.
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        std::ifstream in(zv::AnalyticsFile());
        std::string line;
        while (std::getline(in, line)) {
            auto doc = nlohmann::json::parse(line, nullptr, false);
            EXPECT_TRUE(doc.is_object()) << line;
            if (!doc.is_object())
                continue;
            std::string kind = doc.value("kind", "");
            if (kind == "progression")
                out.push_back(kind + " " + doc.value("status", "") + " " + doc["parts"].dump());
            else if (kind == "design")
                out.push_back(kind + " " + doc.value("event", "") + " " + doc["value"].dump());
            else if (kind == "app")
                out.push_back(kind + " " + doc.value("event", "") + " " + doc["parameters"].dump());
            else
                out.push_back(kind);
        }
        return out;
    }
};

TEST_F(PlayedLevelAnalyticsTest, AWonLevelLeavesItsStartCompleteAndAppEvent) {
    WaitForMenu();
    EnterGameplay();
    WinByTaps(1);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::WIN; }, 200));
    std::vector<std::string> lines = Lines();
    for (const std::string& l : lines)
        std::printf("  %s\n", l.c_str());
    const std::string v = game::GameEvents::Version();
    auto has = [&](const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("initialize"));
    EXPECT_TRUE(has("progression Start [\"" + v + "\",\"00001\"]"));
    EXPECT_TRUE(has("progression Complete [\"" + v + "\",\"00001\",\"000"));
    EXPECT_TRUE(has("app GameCompleted {\"Level\":1}"));
    // The completion comes before its app event.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return i;
        return lines.size();
    };
    EXPECT_LT(at("progression Complete"), at("app GameCompleted"));
}

// The win screen's bonus button plays a rewarded video of the advert SDK
// through the real advert manager; the reward reported from the SDK's
// thread pays the bonus in the frame after the close.
TEST_F(PlayedLevelAnalyticsTest, TheWinScreensBonusIsPaidForAWatchedVideo) {
    auto* sdk = static_cast<zv::RecordingAdsSdk*>(&zv::AdsSdk::Get());
    WaitForMenu();
    EnterGameplay();
    uint64_t video = sdk->LastLoaded(zv::AdFormat::REWARDED);
    std::thread([video] { zv::AdsSdk::Deliver(video, zv::AdEventType::LOADED); }).join();
    WinByTaps(1);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::WIN; }, 200));
    WaitUntilSettled();
    game::UIWin* win = ui->uiWin.Get();
    ASSERT_NE(win, nullptr);
    zv::Button* claim = win->claim2X && win->claim2X->gameObject().activeInHierarchy() ? win->claim2X.Get()
                                                                                       : win->claim3X.Get();
    ASSERT_NE(claim, nullptr);
    ASSERT_TRUE(claim->interactable) << "a loaded video enables the bonus";
    ASSERT_TRUE(TapButton(claim));
    ASSERT_EQ(sdk->calls.back().what, "show");
    EXPECT_EQ(sdk->calls.back().advert, video);
    EXPECT_TRUE(zv::AudioListener::paused());
    std::thread([video] {
        zv::AdsSdk::Deliver(video, zv::AdEventType::EARNED_REWARD);
        zv::AdsSdk::Deliver(video, zv::AdEventType::CLOSED);
    }).join();
    Step();
    EXPECT_FALSE(zv::AudioListener::paused());
    std::vector<std::string> lines = Lines();
    auto has = [&](const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    bool triple = claim == win->claim3X.Get();
    std::string click = triple ? "ClickClaim3X" : "ClickClaim2X";
    std::string success = triple ? "SuccessClaim3X" : "SuccessClaim2X";
    EXPECT_TRUE(has("design " + click));
    EXPECT_TRUE(has("app " + click + " {\"Coins\":"));
    EXPECT_TRUE(has("design " + success));
    EXPECT_TRUE(has("app " + success + " {\"Coins\":"));
}

// Ten levels won through the real screens and the real advert manager.
// Leaving a result screen for the next level asks for an interstitial
// (except after the tutorial's level 1), and every third request that finds
// one loaded shows it: after levels 4, 7 and 10, each counted in a design
// and an app event.
TEST_F(PlayedLevelAnalyticsTest, InterstitialsBetweenTenLevelsFollowTheirRhythm) {
    auto* sdk = static_cast<zv::RecordingAdsSdk*>(&zv::AdsSdk::Get());
    auto deliver = [](uint64_t advert, zv::AdEventType type) {
        std::thread([=] { zv::AdsSdk::Deliver(advert, type); }).join();
    };
    WaitForMenu();
    deliver(sdk->LastLoaded(zv::AdFormat::INTERSTITIAL), zv::AdEventType::LOADED);
    EnterGameplay();
    std::vector<int> shownAfter;
    for (int level = 1; level <= 10; ++level) {
        WinByTaps(level);
        ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::WIN; }, 200)) << level;
        WaitUntilSettled();
        int shows = sdk->Count("show", zv::AdFormat::INTERSTITIAL);
        EXPECT_EQ(shows, static_cast<int>(shownAfter.size())) << "nothing shows on the win screen itself";
        // The plain choice: the reward screen's on every fourth win.
        bool reward = ui->UIReward && ui->UIReward->activeSelf();
        ASSERT_TRUE(TapButton(reward ? ui->uiReward->next.Get() : ui->uiWin->next.Get())) << level;
        ASSERT_TRUE(StepUntil([this] { return ui->isFading(); }, 300)) << level;
        if (sdk->Count("show", zv::AdFormat::INTERSTITIAL) > shows) {
            shownAfter.push_back(level);
            EXPECT_TRUE(zv::AudioListener::paused());
            // The player closes it; the manager asks for the next one.
            deliver(sdk->calls.back().advert, zv::AdEventType::CLOSED);
            Step();
            EXPECT_FALSE(zv::AudioListener::paused());
            deliver(sdk->LastLoaded(zv::AdFormat::INTERSTITIAL), zv::AdEventType::LOADED);
        }
        WaitUntilSettled();
        ASSERT_EQ(ui->currState, game::UISTATE::GAMEPLAY);
        ASSERT_EQ(ui->Level(), level + 1);
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{4, 7, 10}));
    std::vector<std::string> events;
    for (const std::string& line : Lines())
        if (line.find("ShowInterstitial") != std::string::npos)
            events.push_back(line);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "design ShowInterstitial 1.0", "app ShowInterstitial {\"InterstitialCount\":1}",
                          "design ShowInterstitial 2.0", "app ShowInterstitial {\"InterstitialCount\":2}",
                          "design ShowInterstitial 3.0", "app ShowInterstitial {\"InterstitialCount\":3}"}));
}

}  // namespace
}  // namespace zvtest
