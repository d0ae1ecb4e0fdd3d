// SPDX-License-Identifier: MIT
// The advertising SDK's desktop form on the real engine, headless: its
// thread loads and delivers, its panel counts down and takes the close tap.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/platform/DesktopAds.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdsManager.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

class DesktopAdsTest : public zvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        zv::DesktopAdSettings s;
        s.fillRate = 1.0f;
        s.loadDelaySeconds = 0.0f;
        s.rewardedSeconds = 2.0f;
        s.interstitialSeconds = 1.0f;
        zv::AdsSdk::Set(std::make_unique<zv::DesktopAdsSdk>(s));
        manager = scene().CreateGameObject("Ads")->AddComponent<game::AdsManager>();
        Step();
    }
    void TearDown() override {
        zv::AudioListener::SetPause(false);
        ServicesTest::TearDown();
    }

    // Frames until the predicate holds, giving the SDK's thread real time.
    template <class Pred>
    bool FramesUntil(Pred pred) {
        for (int i = 0; i < 2000; ++i) {
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Step();
        }
        return pred();
    }
    zv::DesktopAdPanel* Panel() {
        auto panels = scene().FindObjectsOfType<zv::DesktopAdPanel>();
        return panels.empty() ? nullptr : panels.front();
    }

    game::AdsManager* manager = nullptr;
    int earned = 0;
    int cancelled = 0;
};

TEST_F(DesktopAdsTest, RewardedVideoWatchedToTheEndEarns) {
    ASSERT_TRUE(FramesUntil([&] { return manager->IsRewardedVideoReady(); }));
    manager->ShowRewardedVideo([&] { ++earned; }, [&] { ++cancelled; });
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(zv::AudioListener::paused());
    // Two seconds of countdown, then the reward and the close.
    ASSERT_TRUE(FramesUntil([&] { return earned + cancelled > 0; }));
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(zv::AudioListener::paused());
    Step();
    EXPECT_EQ(Panel(), nullptr);
    // A new video is loading for the next show.
    EXPECT_TRUE(FramesUntil([&] { return manager->IsRewardedVideoReady(); }));
}

TEST_F(DesktopAdsTest, ClosingTheRewardedVideoEarlyCancels) {
    ASSERT_TRUE(FramesUntil([&] { return manager->IsRewardedVideoReady(); }));
    manager->ShowRewardedVideo([&] { ++earned; }, [&] { ++cancelled; });
    zv::DesktopAdPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    Step(5);
    zv::Rect r = panel->closeButton->GetComponent<zv::RectTransform>()->GetWorldRect();
    Tap(r.center());
    ASSERT_TRUE(FramesUntil([&] { return earned + cancelled > 0; }));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(earned, 0);
    // The panel went with the close, well before its countdown would have ended.
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(DesktopAdsTest, ShowingAVideoThatIsNotLoadedFailsToShow) {
    // An advert of the SDK shown before its load has completed.
    auto advert = zv::AdsSdk::Get().Create(zv::AdFormat::REWARDED, "unit");
    bool failed = false;
    advert->On(zv::AdEventType::FAILED_TO_SHOW, [&](const std::string&) { failed = true; });
    advert->Show();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_TRUE(FramesUntil([&] { return failed; }));
}

TEST_F(DesktopAdsTest, BannerIsDrawnOnlyWhileShown) {
    auto banners = [&] {
        zv::GameObject* banner = scene().Find("DesktopBanner");
        return banner && banner->activeSelf() ? 1 : 0;
    };
    EXPECT_EQ(banners(), 0);
    // Asked to show before its advert has arrived: it appears when it does.
    manager->ShowBanner();
    EXPECT_EQ(banners(), 0);
    ASSERT_TRUE(FramesUntil([&] { return manager->bannerView->IsLoaded(); }));
    EXPECT_EQ(banners(), 1);
    manager->HideBanner();
    EXPECT_EQ(banners(), 0);
    manager->ShowBanner();
    EXPECT_EQ(banners(), 1);
    manager->HideBanner();
    EXPECT_EQ(banners(), 0);
}

}  // namespace
