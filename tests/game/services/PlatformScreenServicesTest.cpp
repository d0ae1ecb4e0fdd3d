// SPDX-License-Identifier: MIT
// The screens' requests reach the real managers once the services are built.
#include <gtest/gtest.h>

#include "game/screens/GameEvents.h"
#include "game/screens/ScreenServices.h"
#include "game/services/AdsManager.h"
#include "game/services/PlatformScreenServices.h"
#include "game/services/SDKController.h"
#include "game/services/ServicesSetup.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using zv::AdEventType;
using zv::AdFormat;

// Checks that what the screens ask for through ScreenServices arrives at the advert manager and
// the analytics services. One test installs the platform form with no managers in the scene, where
// each request must be dropped quietly; the other builds the services and follows the requests
// into the fixture's recorders. Advert events come from another thread and take effect at the next
// Step.
class PlatformScreenServicesTest : public zvtest::ServicesTest {
protected:
    void TearDown() override {
        // The installed services are global and would outlast the test, so they are removed before
        // the base class takes down what they reach.
        game::ScreenServices::Install(nullptr);
        ServicesTest::TearDown();
    }
};

TEST_F(PlatformScreenServicesTest, WithoutServicesNothingIsReadyAndNothingIsMade) {
    game::ScreenServices::Install(std::make_unique<game::PlatformScreenServices>());
    game::ScreenServices& screens = game::ScreenServices::Get();
    screens.ShowBanner();
    screens.ShowCPVideo();
    EXPECT_FALSE(screens.IsRewardedVideoReady());
    screens.SendAnalyticEvent("Sound", "Sound", true);
    // Asking must not create a controller as a side effect.
    EXPECT_EQ(game::SDKController::Instance(), nullptr);
    EXPECT_TRUE(ads->calls.empty());
    EXPECT_TRUE(social->events.empty());
}

TEST_F(PlatformScreenServicesTest, RequestsGoToTheAdvertManagerAndTheAnalyticsServices) {
    // There is no Install in this test: after BuildServices, Get already returns services that
    // reach the managers.
    game::BuildServices(scene());
    Step();
    game::ScreenServices& screens = game::ScreenServices::Get();
    screens.ShowBanner();
    EXPECT_EQ(ads->Count("banner-visible", AdFormat::BANNER), 1);

    EXPECT_FALSE(screens.IsRewardedVideoReady());
    FromSdkThread(ads->LastLoaded(AdFormat::REWARDED), AdEventType::LOADED);
    Step();
    ASSERT_TRUE(screens.IsRewardedVideoReady());
    int earned = 0;
    int cancelled = 0;
    screens.ShowRewardedVideo([&] { ++earned; }, [&] { ++cancelled; });
    // Read directly after the show, while it is still the last recorded call.
    uint64_t shown = ads->calls.back().advert;
    EXPECT_EQ(ads->calls.back().what, "show");
    FromSdkThread(shown, AdEventType::EARNED_REWARD);
    FromSdkThread(shown, AdEventType::CLOSED);
    Step();
    EXPECT_EQ(earned, 1);
    EXPECT_EQ(cancelled, 0);

    // Drops what starting the services recorded, so the indexes below count from the first
    // request.
    analytics->events.clear();
    screens.SendProgressionEvent(game::ProgressionStatus::COMPLETE, {"00012", "00009"});
    screens.SendProgressionEvent(game::ProgressionStatus::FAIL, {"00003"});
    screens.SendDesignEvent("ClickClaim2X", 40.0f);
    screens.SendAnalyticEvent("ClickClaim2X", "Coins", 40);
    screens.SendAnalyticEvent("Sound", "Sound", false);
    ASSERT_EQ(analytics->events.size(), 3u);
    const std::string v = game::GameEvents::Version();
    EXPECT_EQ(analytics->events[0].parts, (std::vector<std::string>{v, "00012", "00009"}));
    EXPECT_EQ(analytics->events[1].status, zv::ProgressionStatus::FAIL);
    EXPECT_EQ(analytics->events[1].parts, (std::vector<std::string>{v, "00003"}));
    EXPECT_EQ(analytics->events[2].name, "ClickClaim2X");
    ASSERT_EQ(social->events.size(), 2u);
    // std::get throws if the stored type differs, so this also checks that the number stays an
    // int32_t, and the next line that the flag stays a bool.
    EXPECT_EQ(std::get<int32_t>(social->events[0].parameters.at("Coins")), 40);
    EXPECT_EQ(std::get<bool>(social->events[1].parameters.at("Sound")), false);
}

}  // namespace
