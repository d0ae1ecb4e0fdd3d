// SPDX-License-Identifier: MIT
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/BuildInfo.h"
#include "engine/core/Time.h"
#include "game/data/Quarvel.h"
#include "game/play/GameManager.h"
#include "game/screens/GameEvents.h"
#include "game/services/AdsManager.h"
#include "game/services/SDKController.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using game::GameEvents;
using game::Quarvel;

class SDKControllerTest : public zvtest::ServicesTest {
protected:
    // These two values are static and some tests leave them changed: a release start clears the
    // flag, and a hidden game holds the scale at 0. Without the reset, later tests would lose log
    // lines or run with stopped time.
    void TearDown() override {
        Quarvel::isDebugBuild = true;
        zv::Time::timeScale = 1.0f;
        ServicesTest::TearDown();
    }
    // The controller as authoring places it: next to the advert manager.
    game::SDKController* Make() {
        // The object stays inactive while it is assembled, so the controller wakes only at the
        // final SetActive(true), with adsManager already assigned. Waking on AddComponent would
        // have it hand over an advert manager that is not there yet.
        zv::GameObject* object = scene().CreateGameObject("Services");
        object->SetActive(false);
        ads_ = object->AddComponent<game::AdsManager>();
        auto* sdk = object->AddComponent<game::SDKController>();
        sdk->adsManager = ads_;
        object->SetActive(true);
        return sdk;
    }
    // Filled in by Make() and null before it; the scene's object owns the component, so it is not
    // deleted here.
    game::AdsManager* ads_ = nullptr;
};

TEST_F(SDKControllerTest, CreationHandsOverTheAdvertManagerFixesTheRateAndInitialisesTheSocialSdk) {
    // Any value other than 30 will do: starting from 60 shows that the controller sets the rate,
    // not that it merely found it right.
    zv::Time::targetFrameRate = 60;
    game::SDKController* sdk = Make();
    EXPECT_EQ(game::SDKController::Instance(), sdk);
    EXPECT_TRUE(sdk->gameObject().dontDestroyOnLoad);
    EXPECT_EQ(game::GameManager::Instance()->adsManager.Get(), ads_);
    EXPECT_EQ(zv::Time::targetFrameRate, 30);
    EXPECT_EQ(sdk->platform, 1);
    EXPECT_EQ(social->initCalls, 1);
    EXPECT_EQ(social->activations, 0);
    // Initialisation completes on the SDK's side; the callback runs at the event point.
    std::thread([&] { social->CompleteInit(true); }).join();
    // The SDK's thread has finished and been joined, yet nothing is activated: the answer must
    // wait for the next frame on the main thread.
    EXPECT_EQ(social->activations, 0);
    Step();
    EXPECT_EQ(social->activations, 1);
}

// The settings and the game agree on the rate, so the engine runs at it from
// its first frame, before the state machine or this controller wakes.
class GameFrameRateTest : public zvtest::EngineTest {};

// No controller is created here, so the rate can only come from the engine's own start.
TEST_F(GameFrameRateTest, TheSettingsStartTheEngineAtTheGamesRate) {
    EXPECT_EQ(zv::Time::targetFrameRate, game::SDKController::FRAME_RATE);
}

TEST_F(SDKControllerTest, SocialSdkFailingToInitialiseIsOnlyLogged) {
    Make();
    // Even a failed answer needs the Step() that follows, because the log line is written when the
    // callback runs in the frame.
    std::thread([&] { social->CompleteInit(false); }).join();
    Step();
    EXPECT_TRUE(log->Contains("Failed to Initialize the social network SDK"));
    EXPECT_EQ(social->activations, 0);
    // Events are still handed to it.
    GameEvents::GameFailed(3);
    // GameFailed sends an app event and no design event, so one entry in the social recorder is
    // the whole result.
    EXPECT_EQ(social->events.size(), 1u);
}

TEST_F(SDKControllerTest, AlreadyInitialisedSocialSdkIsOnlyActivated) {
    // Must be set before Make(), since the controller looks at it while being created. Activation
    // then happens straight away, which is why no Step() is needed.
    social->initialized = true;
    Make();
    EXPECT_EQ(social->initCalls, 0);
    EXPECT_EQ(social->activations, 1);
}

TEST_F(SDKControllerTest, HidingTheGameStopsGameTime) {
    Make();
    // The argument says whether the game is shown: false stops time at scale 0, true brings it
    // back to 1. Each change shows only after the Step() that delivers it.
    std::thread([&] { social->HideGame(false); }).join();
    Step();
    EXPECT_EQ(zv::Time::timeScale, 0.0f);
    std::thread([&] { social->HideGame(true); }).join();
    Step();
    EXPECT_EQ(zv::Time::timeScale, 1.0f);
}

class StartTest : public SDKControllerTest, public ::testing::WithParamInterface<bool> {
protected:
    // The build kind is static too and is put back to development before the base teardown runs.
    void TearDown() override {
        zv::BuildInfo::SetDevelopmentBuild(true);
        SDKControllerTest::TearDown();
    }
};

TEST_P(StartTest, StartsAnalyticsAndAttributionAndSetsTheLoggersFlag) {
    const bool development = GetParam();
    // Has to come before Make() and Step(), because the controller derives the logger's flag and
    // the attribution debug mode from it when it starts.
    zv::BuildInfo::SetDevelopmentBuild(development);
    Make();
    // Analytics and attribution start in the first frame, not at creation.
    Step();
    EXPECT_EQ(analytics->initializeCount, 1);
    std::string debug = development ? "debug on" : "debug off";
    // Comparing the whole list also fixes the order: key, debug mode, app and only then start, so
    // the service is configured before it runs.
    EXPECT_EQ(attribution->calls,
              (std::vector<std::string>{"key secret-attribution-key", debug, "app com.example.attribution",
                                        "start secret-attribution-key AttributionCallbacks"}));
    EXPECT_EQ(Quarvel::isDebugBuild.load(), development);
    // A release build writes errors only from now on.
    log->Clear();
    // Both levels write the same text, so the count tells them apart: a development build leaves
    // two lines, a release build just the error.
    Quarvel::Log("x");
    Quarvel::LogError("x");
    const std::vector<std::string> expected =
        development ? std::vector<std::string>{"x", "x"} : std::vector<std::string>{"x"};
    EXPECT_EQ(log->Lines(), expected);
    EXPECT_EQ(log->Errors(), std::vector<std::string>{"x"});
}

INSTANTIATE_TEST_SUITE_P(Builds, StartTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Development" : "Release"; });

TEST_F(SDKControllerTest, TheAttributionKeyIsNeverLogged) {
    // This replaces the recording service, so the fixture's attribution pointer must not be used
    // in the rest of the test.
    zv::AttributionService::Set(nullptr);  // the desktop form
    Make();
    Quarvel::isDebugBuild = true;
    Step(3);
    // This line shows that the service did log something; without it, the check for the missing
    // key would also pass on an empty log.
    EXPECT_TRUE(log->Contains("Attribution: tracking com.example.attribution"));
    EXPECT_FALSE(log->Contains("secret-attribution-key"));
}

TEST_F(SDKControllerTest, AppEventCarriesOneParameterAndNoValueToSum) {
    game::SDKController* sdk = Make();
    // The parameter is a variant, so the literal is given its exact type. The std::get<int32_t>
    // below throws if the value was stored as another alternative, such as a float.
    sdk->SendAnalyticEvent("GameFailed", "Level", int32_t{7});
    ASSERT_EQ(social->events.size(), 1u);
    const auto& e = social->events[0];
    EXPECT_EQ(e.name, "GameFailed");
    EXPECT_FALSE(e.valueToSum.has_value());
    ASSERT_EQ(e.parameters.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(e.parameters.at("Level")), 7);
}

// Every event of the catalogue: design events first, with the same number
// as a float, then the app event with its one parameter.
struct CatalogueCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only characters
    // that GoogleTest accepts there.
    const char* name;
    // Held as a callable so that it runs inside the test, after the fixture and the controller
    // exist, and not when the suite is instantiated.
    std::function<void()> send;
    // Expected name and value pairs in order; empty when the event must send no design event at
    // all.
    std::vector<std::pair<std::string, float>> design;
    std::vector<std::string> app;  // "Event Parameter=value"
};

class CatalogueTest : public SDKControllerTest, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueTest, SendsTheNamedEvents) {
    const CatalogueCase& c = GetParam();
    Make();
    // Drops whatever creation recorded, so that only the events of send() are compared.
    analytics->events.clear();
    c.send();
    std::vector<std::pair<std::string, float>> design;
    for (const auto& e : analytics->events) {
        // A record of another kind ends the test here, as its name and value would make no sense
        // in the comparison.
        ASSERT_EQ(e.kind, "design");
        design.emplace_back(e.name, e.value);
    }
    std::vector<std::string> app;
    for (const auto& e : social->events) {
        ASSERT_EQ(e.parameters.size(), 1u);
        EXPECT_FALSE(e.valueToSum);
        // The size check above guarantees one entry, so begin() can be dereferenced.
        const auto& [key, value] = *e.parameters.begin();
        // Flattens the event into one text, whatever the value's type: Level 12 gives
        // "GameCompleted Level=12", and a false switch gives "Sound Sound=false".
        app.push_back(e.name + " " + key + "=" + zv::AppEventValueText(value));
    }
    EXPECT_EQ(design, c.design);
    EXPECT_EQ(app, c.app);
}

// The two lists differ on purpose: level results and the two switches go only to the app events,
// ClickRevive only to the design events, and the remaining cases to both. Adding an event to
// either service means changing its row here.
INSTANTIATE_TEST_SUITE_P(
    Events, CatalogueTest,
    ::testing::Values(
        CatalogueCase{"GameCompleted", [] { GameEvents::GameCompleted(12); }, {}, {"GameCompleted Level=12"}},
        CatalogueCase{"GameFailed", [] { GameEvents::GameFailed(7); }, {}, {"GameFailed Level=7"}},
        CatalogueCase{"ShowInterstitial",
                      [] { GameEvents::ShowInterstitial(2); },
                      {{"ShowInterstitial", 2.0f}},
                      {"ShowInterstitial InterstitialCount=2"}},
        CatalogueCase{"ClickClaim2X",
                      [] { GameEvents::ClickClaim2X(40); },
                      {{"ClickClaim2X", 40.0f}},
                      {"ClickClaim2X Coins=40"}},
        CatalogueCase{"ClickClaim3X",
                      [] { GameEvents::ClickClaim3X(40); },
                      {{"ClickClaim3X", 40.0f}},
                      {"ClickClaim3X Coins=40"}},
        CatalogueCase{"SuccessClaim2X",
                      [] { GameEvents::SuccessClaim2X(80); },
                      {{"SuccessClaim2X", 80.0f}},
                      {"SuccessClaim2X Coins=80"}},
        CatalogueCase{"SuccessClaim3X",
                      [] { GameEvents::SuccessClaim3X(120); },
                      {{"SuccessClaim3X", 120.0f}},
                      {"SuccessClaim3X Coins=120"}},
        CatalogueCase{"ClickRevive", [] { GameEvents::ClickRevive(5); }, {{"ClickRevive", 5.0f}}, {}},
        CatalogueCase{"SuccessRevived",
                      [] { GameEvents::SuccessRevived(5); },
                      {{"SuccessRevived", 5.0f}},
                      {"SuccessRevived Level=5"}},
        CatalogueCase{"ClickNoBomb",
                      [] { GameEvents::ClickNoBomb(5); },
                      {{"ClickNoBomb", 5.0f}},
                      {"ClickNoBomb Level=5"}},
        CatalogueCase{"SuccessNoBomb",
                      [] { GameEvents::SuccessNoBomb(5); },
                      {{"SuccessNoBomb", 5.0f}},
                      {"SuccessNoBomb Level=5"}},
        CatalogueCase{"ClickClaimReward",
                      [] { GameEvents::ClickClaimReward(30); },
                      {{"ClickClaimReward", 30.0f}},
                      {"ClickClaimReward Coins=30"}},
        CatalogueCase{"SuccessClaimReward",
                      [] { GameEvents::SuccessClaimReward(130); },
                      {{"SuccessClaimReward", 130.0f}},
                      {"SuccessClaimReward Coins=130"}},
        CatalogueCase{"Sound", [] { GameEvents::Sound(false); }, {}, {"Sound Sound=false"}},
        CatalogueCase{"Vibration", [] { GameEvents::Vibration(true); }, {}, {"Vibration Vibration=true"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SDKControllerTest, ProgressionEventsCarryTheVersionAndFiveDigitLevels) {
    Make();
    analytics->events.clear();
    GameEvents::ProgressionStart(7);
    GameEvents::ProgressionComplete(12, 8.6f);
    // A level longer than five digits is kept whole: 7 is padded to "00007", but 123456 stays
    // "123456" and is not cut.
    GameEvents::ProgressionFail(123456);
    ASSERT_EQ(analytics->events.size(), 3u);
    const std::string v = GameEvents::Version();
    EXPECT_FALSE(v.empty());
    EXPECT_NE(v, "0.0.0") << "the project's version, not the fallback";
    EXPECT_EQ(analytics->events[0].status, zv::ProgressionStatus::START);
    EXPECT_EQ(analytics->events[0].parts, (std::vector<std::string>{v, "00007"}));
    EXPECT_EQ(analytics->events[1].status, zv::ProgressionStatus::COMPLETE);
    // The score is a float rounded to the nearest whole number before padding, so 8.6 becomes
    // "00009"; truncating would give "00008".
    EXPECT_EQ(analytics->events[1].parts, (std::vector<std::string>{v, "00012", "00009"}));
    EXPECT_EQ(analytics->events[2].status, zv::ProgressionStatus::FAIL);
    EXPECT_EQ(analytics->events[2].parts, (std::vector<std::string>{v, "123456"}));
}

TEST_F(SDKControllerTest, DesktopFormsWriteOneJsonObjectPerLine) {
    // Both services fall back to their desktop forms, which append to the same file. This has to
    // happen before Make(), so that the start is written there as well.
    zv::GameAnalytics::Set(nullptr);
    zv::SocialSdk::Set(nullptr);
    Make();
    Step();
    GameEvents::ProgressionStart(3);
    GameEvents::ClickNoBomb(3);
    std::ifstream in(zv::AnalyticsFile());
    ASSERT_TRUE(in) << zv::AnalyticsFile();
    std::vector<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions turned off, a broken line yields a discarded value that is not an
        // object, so the assertion reports the line instead of the parser throwing.
        auto doc = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << line;
        std::string kind = doc["kind"];
        if (kind == "progression")
            seen.push_back(kind + " " + doc["status"].get<std::string>() + " " + doc["parts"].dump());
        else if (kind == "design")
            seen.push_back(kind + " " + doc["event"].get<std::string>() + " " + doc["value"].dump());
        else if (kind == "app")
            seen.push_back(kind + " " + doc["event"].get<std::string>() + " " + doc["parameters"].dump());
        else
            seen.push_back(kind);
    }
    std::string v = GameEvents::Version();
    // The order is part of the check: the start, then the progression, then the design event ahead
    // of its app event. The design value is a float and prints as 3.0, while the app parameter
    // stays the integer 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"initialize", "progression Start [\"" + v + "\",\"00003\"]",
                                              "design ClickNoBomb 3.0", "app ClickNoBomb {\"Level\":3}"}));
}

// Achievements: authentication, the list, the report of "Achievement01".
struct AchievementCase {
    const char* name;
    bool authenticates;
    std::vector<std::string> achievements;
    // Has no effect when authentication fails, since no report is made then.
    bool reportSucceeds;
    // The complete log from login to the last answer, so an extra line fails the case as well.
    std::vector<std::string> lines;
    int reports;
};

class AchievementTest : public SDKControllerTest, public ::testing::WithParamInterface<AchievementCase> {};

TEST_P(AchievementTest, LoginReportsTheAchievementAndLogsEachStep) {
    const AchievementCase& c = GetParam();
    game::SDKController* sdk = Make();
    // Lets the fetch begun at creation end first, so that its messages cannot land in the log
    // compared below. The frames it runs also let the controller start and set the debug flag,
    // which is why the flag is set and the log cleared only afterwards.
    ASSERT_TRUE(SettleFetch(sdk));
    Quarvel::isDebugBuild = true;
    log->Clear();
    sdk->LoginSocial();
    EXPECT_EQ(achievements->authenticateCalls, 1);
    // Each answer leads to the next request, so every one needs its own Step(): authentication
    // asks for the list, and the report can be answered only after that.
    std::thread([&] { achievements->AnswerAuthentication(c.authenticates); }).join();
    Step();
    if (c.authenticates) {
        EXPECT_EQ(achievements->loadCalls, 1);
        std::thread([&] { achievements->AnswerLoad(c.achievements); }).join();
        Step();
        std::thread([&] { achievements->AnswerReport(c.reportSucceeds); }).join();
        Step();
    }
    EXPECT_EQ(log->Lines(), c.lines);
    // One report is expected even when the list comes back empty: reporting does not depend on the
    // achievements found.
    ASSERT_EQ(static_cast<int>(achievements->reports.size()), c.reports);
    if (c.reports > 0) {
        EXPECT_EQ(achievements->reports[0].first, "Achievement01");
        EXPECT_EQ(achievements->reports[0].second, 100.0);
    }
    // Once authenticated, a second login does nothing.
    sdk->LoginSocial();
    // The count includes both logins: after a success it stays at 1, while after a failure the
    // second login tries again and makes it 2.
    EXPECT_EQ(achievements->authenticateCalls, c.authenticates ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, AchievementTest,
    ::testing::Values(AchievementCase{"AuthenticationFails", false, {}, false, {"Failed to authenticate"}, 0},
                      AchievementCase{"NoAchievements",
                                      true,
                                      {},
                                      true,
                                      {"Authenticated, checking achievements", "Error: no achievements found",
                                       "Successfully reported achievement progress"},
                                      1},
                      AchievementCase{"TwoAchievementsReportFails",
                                      true,
                                      {"Achievement01", "Achievement02"},
                                      false,
                                      {"Authenticated, checking achievements", "Got 2 achievements",
                                       "Failed to report achievement"},
                                      1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebUrlTest, OnlyAbsoluteHttpAndHttpsLinksAreOpened) {
    struct Case {
        const char* url;
        bool web;
    };
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.example", true},
        {"HTTP://example.com", true},
        {"http://127.0.0.1:8080/x", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"https://", false},
        {"http:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"--help", false},
        {"ftp://example.com/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zv::IsWebUrl(c.url), c.web) << c.url;
    zv::RecordingUrlOpener opener;
    // A refused link returns false and is not recorded, so the list below holds just the accepted
    // one.
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_TRUE(opener.Open("https://example.com/app"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/app"});
}

}  // namespace
