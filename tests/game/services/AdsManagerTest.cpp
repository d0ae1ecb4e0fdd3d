// SPDX-License-Identifier: MIT
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/platform/PlatformEvents.h"
#include "game/data/Quarvel.h"
#include "game/play/GameManager.h"
#include "game/services/AdsManager.h"
#include "game/services/SDKController.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using zv::AdEventType;
using zv::AdFormat;

// Checks banner, interstitial and rewarded adverts by playing the SDK's part. A test asks the
// manager for an advert, delivers notices for that advert's id from another thread, steps a frame
// and then reads the recorded calls, counters and audio pause. Delivered notices take effect only
// in a later frame, so a check placed before Step() still sees the old state. Tests begin with
// Started(), except the one about requests made before start.
class AdsManagerTest : public zvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        zv::GameObject* object = scene().CreateGameObject("Services");
        // Kept inactive until both components exist and sdk->adsManager is set, so that activation
        // finds the link already in place.
        object->SetActive(false);
        manager = object->AddComponent<game::AdsManager>();
        sdk = object->AddComponent<game::SDKController>();
        sdk->adsManager = manager;
        object->SetActive(true);
        zv::AudioListener::SetPause(false);
    }
    void TearDown() override {
        // The debug flag and the audio pause are static, so they outlive the scene and would leak
        // into the next test.
        game::Quarvel::isDebugBuild = true;
        zv::AudioListener::SetPause(false);
        ServicesTest::TearDown();
    }

    // Runs the components' start (first frame). The services controller's
    // start silences the logger in release builds; these tests read it.
    void Started() {
        // The frame comes first because it runs the start that may silence the logger; setting the
        // flag before it would come too early.
        Step();
        game::Quarvel::isDebugBuild = true;
    }

    // Id of the advert most recently requested in this format, whether or not its load has
    // finished. It changes with each new request, so keep a copy to refer to an older advert.
    uint64_t Latest(AdFormat format) const { return ads->LastLoaded(format); }
    // The current advert of a format finishes loading (SDK thread), seen next frame.
    void LoadLatest(AdFormat format) {
        FromSdkThread(Latest(format), AdEventType::LOADED);
        Step();
    }

    // Flattens the parameters of all matching events into one list in recorded order. An event
    // with two parameters would give two entries, so the list alone does not prove one parameter
    // per event.
    std::vector<std::string> AppEvents(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& e : social->events)
            if (e.name == name)
                for (const auto& [key, value] : e.parameters)
                    out.push_back(key + "=" + zv::AppEventValueText(value));
        return out;
    }
    std::vector<float> DesignValues(const std::string& name) const {
        std::vector<float> out;
        for (const auto& e : analytics->events)
            if (e.kind == "design" && e.name == name)
                out.push_back(e.value);
        return out;
    }

    game::AdsManager* manager = nullptr;
    game::SDKController* sdk = nullptr;
    // Shared by all shows in a test. Earn() and Cancel() only add to these, so a test that must
    // tell two shows apart uses its own counter.
    int earned = 0;
    int cancelled = 0;
    game::AdsManager::Action Earn() {
        return [this] { ++earned; };
    }
    game::AdsManager::Action Cancel() {
        return [this] { ++cancelled; };
    }
};

TEST_F(AdsManagerTest, StartInitialisesMutedAndRequestsOneOfEachWithTheBannerHidden) {
    Started();
    EXPECT_EQ(ads->initializedWith, std::vector<std::string>{"app-android"});
    EXPECT_EQ(ads->muted, std::vector<bool>{true});
    std::vector<std::string> calls;
    for (const auto& c : ads->calls)
        calls.push_back(c.what + " " + c.unitId);
    // Compares the whole list, so it also proves the order: the banner is hidden right after its
    // load is requested, and nothing else is asked of the SDK.
    EXPECT_EQ(calls, (std::vector<std::string>{"load banner-android", "banner-hidden banner-android",
                                               "load interstitial-android", "load rewarded-android"}));
    // Loading completes without showing it: visible only from the first ShowBanner.
    LoadLatest(AdFormat::BANNER);
    EXPECT_FALSE(manager->bannerView->visible());
    EXPECT_EQ(ads->Count("banner-visible", AdFormat::BANNER), 0);
    manager->ShowBanner();
    manager->ShowBanner();
    EXPECT_TRUE(manager->bannerView->visible());
    EXPECT_EQ(ads->Count("banner-visible", AdFormat::BANNER), 2);
}

TEST_F(AdsManagerTest, EveryThirdLoadedInterstitialRequestShowsOneAndCountsIt) {
    Started();
    std::vector<int> shownOn;
    for (int request = 1; request <= 9; ++request) {
        // Delivered before each request because a request that finds nothing loaded is not
        // counted. On requests 1 and 2 the same interstitial is still held, and the repeated
        // notice leaves it loaded.
        LoadLatest(AdFormat::INTERSTITIAL);
        int before = ads->Count("show", AdFormat::INTERSTITIAL);
        manager->ShowInterstitial();
        if (ads->Count("show", AdFormat::INTERSTITIAL) > before) {
            shownOn.push_back(request);
            EXPECT_TRUE(zv::AudioListener::paused());
            // The last recorded call is the show just made, so its advert is the one to close.
            FromSdkThread(ads->calls.back().advert, AdEventType::CLOSED);
            Step();
            // Released in the first frame after the close; a new one is loading.
            EXPECT_FALSE(zv::AudioListener::paused());
        }
    }
    EXPECT_EQ(shownOn, (std::vector<int>{3, 6, 9}));
    // The request count runs on across shows instead of restarting: 9 loaded requests, with shows
    // at 3, 6 and 9, give an interstitialCount of 3.
    EXPECT_EQ(manager->intCount, 9);
    EXPECT_EQ(manager->interstitialCount, 3);
    EXPECT_EQ(DesignValues("ShowInterstitial"), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(
        AppEvents("ShowInterstitial"),
        (std::vector<std::string>{"InterstitialCount=1", "InterstitialCount=2", "InterstitialCount=3"}));
    // Each app event carries exactly one parameter and no value to sum.
    for (const auto& e : social->events) {
        EXPECT_EQ(e.parameters.size(), 1u);
        EXPECT_FALSE(e.valueToSum.has_value());
    }
}

TEST_F(AdsManagerTest, InterstitialRequestFindingNoneLoadedIsNotCounted) {
    Started();
    uint64_t first = Latest(AdFormat::INTERSTITIAL);
    // Paused by hand so that the check below proves the failed request itself released the audio.
    zv::AudioListener::SetPause(true);
    manager->ShowInterstitial();
    EXPECT_EQ(manager->intCount, 0);
    EXPECT_FALSE(zv::AudioListener::paused());
    EXPECT_NE(Latest(AdFormat::INTERSTITIAL), first);
    // One load from start and one from the request that found nothing ready.
    EXPECT_EQ(ads->Count("load", AdFormat::INTERSTITIAL), 2);
    // Two not-loaded requests, then loaded ones: the third loaded one shows.
    manager->ShowInterstitial();
    for (int i = 0; i < 3; ++i) {
        LoadLatest(AdFormat::INTERSTITIAL);
        manager->ShowInterstitial();
    }
    EXPECT_EQ(ads->Count("show", AdFormat::INTERSTITIAL), 1);
    // This tells the two readings apart. Had the empty requests counted, the first loaded one
    // would be the third and there would still be one show, but intCount would be 5.
    EXPECT_EQ(manager->intCount, 3);
}

TEST_F(AdsManagerTest, InterstitialFailingToLoadStaysUntilTheNextRequest) {
    Started();
    uint64_t first = Latest(AdFormat::INTERSTITIAL);
    FromSdkThread(first, AdEventType::FAILED_TO_LOAD, "No fill");
    Step();
    EXPECT_TRUE(log->Contains("HandleFailedToReceiveAd event received with message: No fill"));
    // A failed interstitial is kept and not replaced at once, unlike a failed rewarded video,
    // which the manager drops.
    EXPECT_EQ(manager->interstitial->id(), first);
    EXPECT_FALSE(manager->IsLoadedInterstitial());
    EXPECT_EQ(Latest(AdFormat::INTERSTITIAL), first);
}

// Which callback runs for the SDK's notices of one show, delivered together
// from the SDK's thread: exactly one, in the first frame after the close.
struct RewardedCase {
    // Becomes the suffix of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<AdEventType> notices;
    int earned;
    int cancelled;
};

class RewardedOutcomeTest : public AdsManagerTest, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedOutcomeTest, ExactlyOneCallbackInTheFrameAfterTheClose) {
    const RewardedCase& c = GetParam();
    Started();
    LoadLatest(AdFormat::REWARDED);
    // Asked only after the load is in, because a readiness test on an unloaded video requests a
    // new one and would change the current id.
    ASSERT_TRUE(manager->IsRewardedVideoReady());
    bool pausedDuringCallback = false;
    manager->ShowRewardedVideo(
        [&] {
            ++earned;
            pausedDuringCallback = zv::AudioListener::paused();
        },
        [&] {
            ++cancelled;
            pausedDuringCallback = zv::AudioListener::paused();
        });
    uint64_t shown = ads->calls.back().advert;
    ASSERT_EQ(ads->calls.back().what, "show");
    EXPECT_TRUE(zv::AudioListener::paused());
    std::thread sdkThread([&] {
        for (AdEventType type : c.notices)
            zv::AdsSdk::Deliver(shown, type);
    });
    // Joined before the frame so that all notices are waiting together. With CLOSED then
    // EARNED_REWARD, both are handled before the outcome is chosen, so the earned callback runs
    // and the cancelled one does not.
    sdkThread.join();
    EXPECT_EQ(earned + cancelled, 0) << "nothing runs before the frame";
    Step();
    EXPECT_EQ(earned, c.earned);
    EXPECT_EQ(cancelled, c.cancelled);
    // The callback ran before the audio pause was released in the same frame.
    EXPECT_TRUE(pausedDuringCallback);
    EXPECT_FALSE(zv::AudioListener::paused());
    // Extra frames would expose a callback that runs twice, or the other one running late.
    Step(3);
    EXPECT_EQ(earned + cancelled, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, RewardedOutcomeTest,
    ::testing::Values(
        RewardedCase{"ClosedEarly", {AdEventType::OPENING, AdEventType::CLOSED}, 0, 1},
        RewardedCase{
            "WatchedToTheEnd", {AdEventType::OPENING, AdEventType::EARNED_REWARD, AdEventType::CLOSED}, 1, 0},
        RewardedCase{
            "EarnedReportedJustAfterTheClose", {AdEventType::CLOSED, AdEventType::EARNED_REWARD}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, EarnedNoticeAfterTheCloseWasHandledPaysTheNextClose) {
    Started();
    LoadLatest(AdFormat::REWARDED);
    manager->ShowRewardedVideo(Earn(), Cancel());
    uint64_t first = ads->calls.back().advert;
    // The frame between the close and the reward is what separates this from the case where both
    // arrive together: the close is settled as cancelled before the reward is known.
    FromSdkThread(first, AdEventType::CLOSED);
    Step();
    EXPECT_EQ(cancelled, 1);
    // The reward notice of the first video arrives late: nothing runs now...
    FromSdkThread(first, AdEventType::EARNED_REWARD);
    Step(2);
    EXPECT_EQ(earned, 0);
    // The flag stays set until a close uses it up; the check at the end of the test shows it
    // cleared.
    EXPECT_TRUE(manager->claimRewarded);
    // ...but the next video's close runs its earned callback.
    LoadLatest(AdFormat::REWARDED);
    // A separate counter proves that the second show's callback is the one paid, not the first
    // show's.
    int secondEarned = 0;
    manager->ShowRewardedVideo([&] { ++secondEarned; }, Cancel());
    FromSdkThread(ads->calls.back().advert, AdEventType::CLOSED);
    Step();
    EXPECT_EQ(secondEarned, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(manager->claimRewarded);
}

TEST_F(AdsManagerTest, SecondShowBeforeACloseReplacesTheCallbacks) {
    Started();
    LoadLatest(AdFormat::REWARDED);
    int firstRuns = 0;
    // Both callbacks add to one counter, so a final 0 proves that neither ran.
    manager->ShowRewardedVideo([&] { ++firstRuns; }, [&] { ++firstRuns; });
    uint64_t first = ads->calls.back().advert;
    // The shown video is used up: the next readiness test requests another.
    EXPECT_FALSE(manager->IsRewardedVideoReady());
    LoadLatest(AdFormat::REWARDED);
    manager->ShowRewardedVideo(Earn(), Cancel());
    uint64_t second = ads->calls.back().advert;
    ASSERT_NE(first, second);
    // The manager holds one pair of callbacks, not one per advert. Closing the first video
    // therefore runs the second show's Cancel(), and the pair is still there for the second close,
    // which runs Earn().
    FromSdkThread(first, AdEventType::CLOSED);
    Step();
    FromSdkThread(second, AdEventType::EARNED_REWARD);
    FromSdkThread(second, AdEventType::CLOSED);
    Step();
    EXPECT_EQ(firstRuns, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(earned, 1);
}

TEST_F(AdsManagerTest, ReadinessTestsWhileLoadingReplaceTheVideoAndDropTheOldOnesEvents) {
    Started();
    uint64_t first = Latest(AdFormat::REWARDED);
    EXPECT_FALSE(manager->IsRewardedVideoReady());
    uint64_t second = Latest(AdFormat::REWARDED);
    EXPECT_FALSE(manager->IsRewardedVideoReady());
    uint64_t third = Latest(AdFormat::REWARDED);
    // One load from start plus one for each of the two readiness tests.
    EXPECT_EQ(ads->Count("load", AdFormat::REWARDED), 3);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(manager->rewardedVideo->id(), third);
    // A replaced video finishing its load, or failing it, changes nothing.
    FromSdkThread(first, AdEventType::LOADED);
    FromSdkThread(second, AdEventType::FAILED_TO_LOAD, "No fill");
    Step();
    // Events are matched to the current video. Had the second video's failure been applied to the
    // third, the pointer would be null here.
    ASSERT_TRUE(manager->rewardedVideo);
    EXPECT_FALSE(manager->rewardedVideo->IsLoaded());
    FromSdkThread(third, AdEventType::LOADED);
    Step();
    EXPECT_TRUE(manager->IsRewardedVideoReady());
}

TEST_F(AdsManagerTest, NoVideoReadyMeansNoCallbackEver) {
    Started();
    // Loading fails: the video is forgotten.
    FromSdkThread(Latest(AdFormat::REWARDED), AdEventType::FAILED_TO_LOAD, "No fill");
    Step();
    EXPECT_EQ(manager->rewardedVideo, nullptr);
    zv::AudioListener::SetPause(true);
    manager->ShowRewardedVideo(Earn(), Cancel());
    EXPECT_FALSE(zv::AudioListener::paused());
    EXPECT_EQ(ads->Count("show", AdFormat::REWARDED), 0);
    // The load from start plus one made by this show request, which found no video at all.
    EXPECT_EQ(ads->Count("load", AdFormat::REWARDED), 2);
    // Still loading: not ready, another request, nothing stored.
    manager->ShowRewardedVideo(Earn(), Cancel());
    EXPECT_EQ(ads->Count("load", AdFormat::REWARDED), 3);
    // Callbacks are stored only when a video is really shown, so a later close cannot run ones
    // from a refused request.
    EXPECT_FALSE(manager->actionEarnReward);
    Step(5);
    EXPECT_EQ(earned + cancelled, 0);
}

TEST_F(AdsManagerTest, VideoFailingToShowRequestsAnotherAndReleasesTheAudio) {
    Started();
    LoadLatest(AdFormat::REWARDED);
    manager->ShowRewardedVideo(Earn(), Cancel());
    uint64_t shown = ads->calls.back().advert;
    EXPECT_TRUE(zv::AudioListener::paused());
    FromSdkThread(shown, AdEventType::FAILED_TO_SHOW, "internal error");
    Step(3);
    // A failure to show counts as neither earned nor cancelled, so a caller waiting for one of the
    // two callbacks gets none.
    EXPECT_EQ(earned + cancelled, 0);
    EXPECT_FALSE(zv::AudioListener::paused());
    EXPECT_NE(Latest(AdFormat::REWARDED), shown);
}

TEST_F(AdsManagerTest, ShowRequestsBeforeStartOnlyRequestARewardedVideo) {
    // No frame has run, so start has not created the banner or the interstitial and both requests
    // do nothing. The rewarded path requests a video by itself when it has none.
    manager->ShowBanner();
    manager->ShowInterstitial();
    manager->ShowRewardedVideo(Earn(), Cancel());
    std::vector<std::string> calls;
    for (const auto& c : ads->calls)
        calls.push_back(c.what + " " + zv::AdFormatName(c.format));
    EXPECT_EQ(calls, std::vector<std::string>{"load rewarded"});
}

TEST_F(AdsManagerTest, HandlersLogTheirLines) {
    Started();
    // The log is compared line for line, so the controller's fetch is settled before the log is
    // cleared; a line from it arriving later would break the comparison.
    ASSERT_TRUE(SettleFetch(sdk));
    log->Clear();
    FromSdkThread(Latest(AdFormat::INTERSTITIAL), AdEventType::LOADED);
    FromSdkThread(Latest(AdFormat::BANNER), AdEventType::OPENING);
    FromSdkThread(Latest(AdFormat::BANNER), AdEventType::CLOSED);
    FromSdkThread(Latest(AdFormat::BANNER), AdEventType::LEAVING_APPLICATION);
    Step();
    // All four notices are handled in one frame, in the order they were delivered.
    EXPECT_EQ(log->Lines(),
              (std::vector<std::string>{"HandleAdLoaded event received", "HandleAdOpened event received",
                                        "HandleAdClosed event received",
                                        "HandleAdLeavingApplication event received"}));
}

TEST_F(AdsManagerTest, InterstitialScriptAsksTheGameManagersAdvertManager) {
    Started();
    // The script is given no manager of its own, so this link must hold before its calls can reach
    // the one under test.
    ASSERT_EQ(game::GameManager::Instance()->adsManager.Get(), manager);
    zv::GameObject* control = scene().CreateGameObject("Control");
    auto* script = control->AddComponent<game::InterstitialScript>();
    for (int i = 0; i < 3; ++i) {
        LoadLatest(AdFormat::INTERSTITIAL);
        script->CallInterstitial();
    }
    EXPECT_EQ(ads->Count("show", AdFormat::INTERSTITIAL), 1);
}

// The SDK's thread delivers while the main thread runs frames: the flags are
// touched on the main thread only, so this is clean under ThreadSanitizer.
TEST_F(AdsManagerTest, NoticesRacingTheFrameLoopStillGiveOneCallbackPerShow) {
    Started();
    constexpr int SHOWS = 20;
    for (int n = 0; n < SHOWS; ++n) {
        LoadLatest(AdFormat::REWARDED);
        manager->ShowRewardedVideo(Earn(), Cancel());
        uint64_t shown = ads->calls.back().advert;
        // Even shows earn and odd ones cancel, so 20 shows must end as 10 of each.
        bool watch = n % 2 == 0;
        std::atomic<bool> sent{false};
        std::thread sdkThread([&, shown, watch] {
            zv::AdsSdk::Deliver(shown, AdEventType::OPENING);
            // Sent before the close, so the reward is known by the time the close is handled even
            // if a frame falls between the two.
            if (watch)
                zv::AdsSdk::Deliver(shown, AdEventType::EARNED_REWARD);
            zv::AdsSdk::Deliver(shown, AdEventType::CLOSED);
            sent = true;
        });
        // Reading this after the thread has started is fine: the counters change only inside
        // Step(), on this thread.
        int before = earned + cancelled;
        // Both conditions are needed. The sent flag alone could end the loop with the close still
        // waiting for a frame, and the counter alone could end it before the sender has finished.
        while (!sent || earned + cancelled == before) {
            Step();
            ASSERT_LE(earned + cancelled, before + 1);
        }
        sdkThread.join();
    }
    EXPECT_EQ(earned, SHOWS / 2);
    EXPECT_EQ(cancelled, SHOWS / 2);
}

}  // namespace
