// SPDX-License-Identifier: MIT
// The cross-promotion against a real HTTP server on 127.0.0.1, started by
// each test: the fetch, the "cpvideo" cache, the panel's visits and taps.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/VideoPlayer.h"
#include "engine/ui/Text.h"
#include "game/services/CrossPromotion.h"
#include "game/services/SDKController.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/support/TestHttpServer.h"

namespace {

using zvtest::TestHttpServer;
using Response = TestHttpServer::Response;

// Builds one app object as the server would send it. Both values are pasted in without escaping,
// so they must hold no quotes or backslashes. The title also forms the package name and the video
// file: "Alpha" gives a VideoURL ending in /Alpha.mp4, which the first test compares.
std::string App(const std::string& title, const std::string& url) {
    return "{\"Platform\":1,\"Package\":\"com.example." + title + "\",\"Title\":\"" + title +
           "\",\"Description\":\"A game\",\"URL\":\"" + url + "\",\"VideoURL\":\"https://cdn.example.com/" +
           title + ".mp4\"}";
}
// Joins the apps with commas into a bare array, the form the server answers with; no titles give
// "[]". The cache holds the same text inside an "apps" object, so tests that fill it pass this
// through WrapCrossPromotionBody.
std::string List(const std::vector<std::string>& titles) {
    std::string body = "[";
    for (size_t i = 0; i < titles.size(); ++i)
        body += (i ? "," : "") + App(titles[i], "https://store.example.com/" + titles[i]);
    return body + "]";
}

class CrossPromotionTest : public zvtest::ServicesTest {
protected:
    void TearDown() override {
        // A test may end with a fetch still running, as BadAnswerTest does; the server is gone
        // before the base class takes down the rest.
        server.reset();
        ServicesTest::TearDown();
    }

    // Serves `body` at every request (nullptr body: nothing listens there yet).
    void Serve(Response response, int port = 0) {
        // The handler holds its own copy of the response, because it goes on answering after Serve
        // has returned.
        server = std::make_unique<TestHttpServer>([response](const std::string&) { return response; }, port);
        ASSERT_TRUE(server->ok());
    }
    // A port nothing listens on.
    int ClosedPort() {
        // The probe is destroyed on return, after its port has been read, which leaves a number
        // that was in use a moment ago and is now closed. The first test later opens its own
        // server on that same port.
        TestHttpServer probe([](const std::string&) { return Response{}; });
        return probe.port();
    }

    // The controller with its panel, as authoring places them; its creation
    // starts the first fetch.
    game::SDKController* Make(int port, std::function<void(game::SDKController*)> configure = {}) {
        // A copy is changed, so the fixture's settings keep their host. A test that needs other
        // settings must edit them before calling Make, and the override must be in place before
        // the controller starts its fetch.
        game::ServiceSettings s = settings;
        s.crossPromotionHost = "http://127.0.0.1:" + std::to_string(port);
        game::ServiceSettings::Override(s);
        zv::GameObject* menu = scene().CreateGameObject("MainMenu");
        zv::GameObject* panelObject = scene().CreateGameObject("CPVideo", &menu->transform());
        // Created after the panel, so the panel starts at sibling index 0 of two. The check for
        // index 1 in the first test therefore proves that showing the panel moved it to the end.
        scene().CreateGameObject("PlayButton", &menu->transform());
        panel = panelObject->AddComponent<game::CPVideo>();
        panel->videoPlayer = panelObject->AddComponent<zv::VideoPlayer>();
        panel->gameTitle =
            scene().CreateGameObject("Title", &panelObject->transform())->AddComponent<zv::Text>();
        // The panel starts hidden, so a title returned by Visit means that ShowCPVideo turned it
        // on.
        panelObject->SetActive(false);
        zv::GameObject* object = scene().CreateGameObject("SDKController");
        // Kept inactive while the fields are filled in: the first fetch starts with the controller
        // and must already find the panel, the timeout and whatever configure sets.
        object->SetActive(false);
        auto* sdk = object->AddComponent<game::SDKController>();
        sdk->cpVideo = panel;
        sdk->fetchTimeoutSeconds = 1.0f;
        if (configure)
            configure(sdk);
        object->SetActive(true);
        return sdk;
    }

    bool Settle(game::SDKController* sdk) { return SettleFetch(sdk); }

    // One visit of the main menu: the state change hides, the entry shows.
    // Returns the title shown, or "" when the panel stays hidden.
    std::string Visit(game::SDKController* sdk) {
        // Hiding first matters for the result: a panel left up by the visit before would otherwise
        // still be active and be reported as shown by this one.
        sdk->HideCPVideo();
        sdk->ShowCPVideo();
        return panel->gameObject().activeSelf() ? panel->gameTitle->text : "";
    }

    // Counts what the current server has received. A new Serve starts again from 0, and so does a
    // test without a server.
    int Requests() const { return server ? static_cast<int>(server->targets().size()) : 0; }

    // Stays null until Serve is called, so tests that work offline never have one.
    std::unique_ptr<TestHttpServer> server;
    game::CPVideo* panel = nullptr;
};

TEST_F(CrossPromotionTest, FirstStartOfflineShowsNothingUntilAFetchHasSucceeded) {
    int port = ClosedPort();
    game::SDKController* sdk = Make(port);
    // The fetch must have failed before the next lines mean anything: while it runs, a missing
    // list would prove nothing.
    ASSERT_TRUE(Settle(sdk));
    EXPECT_FALSE(sdk->cpApps);
    EXPECT_EQ(Visit(sdk), "");
    EXPECT_TRUE(sdk->fetching()) << "every visit without a list fetches again";
    // The failed fetch has to be over before the server opens on this port. Otherwise it could
    // reach the server, and the count of one request below would no longer belong to the next
    // visit alone.
    ASSERT_TRUE(Settle(sdk));
    // The network comes back: the next visit fetches, the one after shows.
    Serve({200, List({"Alpha"}), {}, 0.0}, port);
    // The server answers now, but the list arrives only after this visit has already decided to
    // show nothing.
    EXPECT_EQ(Visit(sdk), "");
    ASSERT_TRUE(Settle(sdk));
    EXPECT_TRUE(sdk->isLoaded);
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(Visit(sdk), "Alpha");
    EXPECT_TRUE(panel->videoPlayer->isPlaying());
    EXPECT_EQ(panel->videoPlayer->url, "https://cdn.example.com/Alpha.mp4");
    // Drawn above its siblings.
    EXPECT_EQ(panel->transform().GetSiblingIndex(), 1);
    // A loaded list is not fetched again.
    Visit(sdk);
    EXPECT_FALSE(sdk->fetching());
    sdk->HideCPVideo();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_FALSE(panel->videoPlayer->isPlaying());
}

TEST_F(CrossPromotionTest, CachedListShowsOfflineAndItsLinkIsOpenedOnATap) {
    // Stored before Make, since the controller reads the cache as it starts: the list is there on
    // the next line but one, before any fetch has ended.
    zv::PlayerPrefs::SetString("cpvideo", game::WrapCrossPromotionBody(List({"Cached"})));
    game::SDKController* sdk = Make(ClosedPort());
    ASSERT_TRUE(sdk->cpApps);
    ASSERT_TRUE(Settle(sdk));
    EXPECT_EQ(Visit(sdk), "Cached");
    panel->Clicked();
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://store.example.com/Cached"});
    // Until a fetch succeeds, each visit tries again; the cached list stays.
    EXPECT_TRUE(sdk->fetching());
    ASSERT_TRUE(Settle(sdk));
    EXPECT_FALSE(sdk->isLoaded);
    EXPECT_EQ(Visit(sdk), "Cached");
}

TEST_F(CrossPromotionTest, EmptyListShowsNoPanelAndFetchesOnEveryVisit) {
    Serve({200, "[]", {}, 0.0});
    game::SDKController* sdk = Make(server->port());
    ASSERT_TRUE(Settle(sdk));
    ASSERT_TRUE(sdk->cpApps);
    EXPECT_TRUE(sdk->cpApps->Apps().empty());
    for (int visit = 1; visit <= 3; ++visit) {
        EXPECT_EQ(Visit(sdk), "");
        ASSERT_TRUE(Settle(sdk));
        // One request comes from the controller's creation and one from each visit, so the third
        // visit makes it 4. A list that arrived empty does not stop the fetching, unlike one with
        // apps.
        EXPECT_EQ(Requests(), 1 + visit);
    }
    EXPECT_EQ(zv::PlayerPrefs::GetString("cpvideo"), "{\"apps\":[]}");
}

// Odd visits draw an app at random, the visit after shows the same one again.
struct RollCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> titles;
};

class RollTest : public CrossPromotionTest, public ::testing::WithParamInterface<RollCase> {};

// Predicts the titles by making the draws itself, then sets the same seed again and lets the
// controller make them. The two agree only if the controller draws once for every two visits and
// nothing else uses the generator in between.
TEST_P(RollTest, EachDrawIsShownOnTwoVisits) {
    const RollCase& c = GetParam();
    Serve({200, List(c.titles), {}, 0.0});
    game::SDKController* sdk = Make(server->port());
    ASSERT_TRUE(Settle(sdk));
    int n = static_cast<int>(c.titles.size());
    zv::Random::Seed(2024);
    std::vector<std::string> expected;
    for (int draw = 0; draw < 3; ++draw) {
        // The upper bound is exclusive: with four titles the index runs from 0 to 3.
        std::string title = c.titles[static_cast<size_t>(zv::Random::Range(0, n))];
        expected.push_back(title);
        expected.push_back(title);
    }
    zv::Random::Seed(2024);
    std::vector<std::string> shown;
    for (int visit = 0; visit < 6; ++visit)
        shown.push_back(Visit(sdk));
    EXPECT_EQ(shown, expected);
    // The counter goes up on each visit, not on each draw: three draws, six visits.
    EXPECT_EQ(sdk->roll, 6);
}

INSTANTIATE_TEST_SUITE_P(Lists, RollTest,
                         ::testing::Values(RollCase{"OneApp", {"Solo"}},
                                           RollCase{"SeveralApps", {"Alpha", "Beta", "Gamma", "Delta"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromotionTest, TapsOpenOnlyWebLinks) {
    std::string body = "[" + App("Empty", "") + "]";
    zv::PlayerPrefs::SetString("cpvideo", game::WrapCrossPromotionBody(body));
    game::SDKController* sdk = Make(ClosedPort());
    EXPECT_EQ(Visit(sdk), "Empty");
    panel->Clicked();
    EXPECT_TRUE(opener->opened.empty());
    EXPECT_FALSE(log->Contains("Refused")) << "an empty link is simply not opened";
    // A link from the network that is not http/https is refused, not opened.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help"}) {
        // Replaces the link that the visit put on the panel, since Clicked opens whatever this
        // field holds at the time of the tap.
        panel->urlClicked = url;
        panel->Clicked();
    }
    EXPECT_TRUE(opener->opened.empty());
    // One refusal for each of the three links; the tap on the empty link above added none.
    EXPECT_EQ(log->Count("Refused to open"), 3);
}

// An answer that is not a whole list changes nothing: the cached list, the
// cache and isLoaded stay, and the next visit fetches again.
struct BadAnswerCase {
    const char* name;
    Response response;
    int maxBytes;
};

class BadAnswerTest : public CrossPromotionTest, public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(BadAnswerTest, LeavesTheListAndTheCacheAlone) {
    const BadAnswerCase& c = GetParam();
    std::string cached = game::WrapCrossPromotionBody(List({"Cached"}));
    zv::PlayerPrefs::SetString("cpvideo", cached);
    Serve(c.response);
    // The limits are set through configure because the first fetch, the one under test, starts
    // before Make returns.
    game::SDKController* sdk = Make(server->port(), [&](game::SDKController* controller) {
        controller->maxAnswerBytes = c.maxBytes;
        // Shorter than the 3.0 delay of the SlowServer case, so that case ends by timeout.
        controller->fetchTimeoutSeconds = 0.5f;
    });
    ASSERT_TRUE(Settle(sdk));
    EXPECT_EQ(Requests(), 1);
    EXPECT_TRUE(log->Contains("Cross-promotion:")) << "every refused answer is said in the log";
    EXPECT_FALSE(sdk->isLoaded);
    ASSERT_TRUE(sdk->cpApps);
    ASSERT_EQ(sdk->cpApps->Apps().size(), 1u);
    EXPECT_EQ(sdk->cpApps->Apps()[0].AppTitle(), "Cached");
    // Compared as text: even rewriting the cache with an equal list in another layout would fail.
    EXPECT_EQ(zv::PlayerPrefs::GetString("cpvideo"), cached);
    EXPECT_EQ(Visit(sdk), "Cached");
    EXPECT_TRUE(sdk->fetching());
}

// ServerError, SlowServer and Oversized carry well-formed lists, so only the status, the time or
// the size can be the reason for refusing them. A single app object is already longer than the 100
// bytes allowed in Oversized.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswerTest,
    ::testing::Values(BadAnswerCase{"NotJson", {200, "<html>Service unavailable</html>", {}, 0.0}, 65536},
                      BadAnswerCase{"TruncatedJson", {200, "[{\"Title\":\"Half\"", {}, 0.0}, 65536},
                      BadAnswerCase{"ObjectNotArray", {200, "{\"Title\":\"x\"}", {}, 0.0}, 65536},
                      BadAnswerCase{"ElementNotObject", {200, "[1,2]", {}, 0.0}, 65536},
                      BadAnswerCase{"TwoDocuments", {200, "[] []", {}, 0.0}, 65536},
                      BadAnswerCase{"ServerError", {500, List({"Error"}), {}, 0.0}, 65536},
                      BadAnswerCase{"SlowServer", {200, List({"Late"}), {}, 3.0}, 65536},
                      BadAnswerCase{"Oversized", {200, List({"Big", "Bigger", "Biggest"}), {}, 0.0}, 100},
                      BadAnswerCase{
                          "RedirectToFile", {302, "", {{"Location", "file:///etc/passwd"}}, 0.0}, 65536}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrossPromotionTest, RequestIsTheEndpointWithEncodedQueryValues) {
    // Left unencoded, the & and = would add a second plt parameter with the value 9. Encoded they
    // become %26 and %3D, the space becomes %20, and plt=1 remains the only one.
    settings.packageApp = "com.example.game&plt=9 x";
    Serve({200, "[]", {}, 0.0});
    game::SDKController* sdk = Make(server->port());
    ASSERT_TRUE(Settle(sdk));
    EXPECT_EQ(server->targets(),
              std::vector<std::string>{
                  "/crosspromotion/serve_ads_video.php?pkg=com.example.game%26plt%3D9%20x&plt=1"});
    EXPECT_EQ(sdk->urlAds, server->base() + "/crosspromotion/serve_ads_video.php");
}

TEST_F(CrossPromotionTest, OneFetchAtATime) {
    // The delayed answer keeps the first fetch running while the loop below asks again.
    Serve({200, List({"Alpha"}), {}, 0.4});
    game::SDKController* sdk = Make(server->port());
    // Each round asks twice, by a visit and by a direct LoadCPVideo. With the fetch from Make that
    // would be nine requests if a running fetch did not turn the others away.
    for (int i = 0; i < 4; ++i) {
        Visit(sdk);
        sdk->LoadCPVideo();
        Step();
    }
    ASSERT_TRUE(Settle(sdk));
    EXPECT_EQ(Requests(), 1);
    EXPECT_TRUE(sdk->isLoaded);
}

TEST_F(CrossPromotionTest, SuccessStoresTheBodyWrappedAsReceived) {
    // The spaces around the brackets are there to show that the cache receives the body's own
    // text, not a list written out again after parsing.
    std::string body = " [ " + App("Alpha", "https://a.example/") + " ] ";
    Serve({200, body, {}, 0.0});
    game::SDKController* sdk = Make(server->port());
    ASSERT_TRUE(Settle(sdk));
    EXPECT_TRUE(sdk->isLoaded);
    EXPECT_EQ(zv::PlayerPrefs::GetString("cpvideo"), "{\"apps\":" + body + "}");
    EXPECT_GE(prefs->writeCount, 1);
}

// The parser on its own: keys by name, defaults for what is missing or of
// the wrong type, unknown keys ignored, and only a whole list accepted.
TEST(CrossPromotionParseTest, ReadsKeysByNameAndRefusesWhatIsNotAWholeList) {
    game::B_Apps apps;
    // Extra is an unknown key with nested content that must be skipped whole, URL has a number
    // where text belongs, and the second object is empty, so each of its fields falls back to its
    // default.
    ASSERT_TRUE(game::ParseCrossPromotion(
        R"({"apps":[{"Title":"T","Platform":2,"Extra":[1,{"x":2}],"URL":7},{}]})", apps));
    ASSERT_EQ(apps.Apps().size(), 2u);
    EXPECT_EQ(apps.Apps()[0].AppTitle(), "T");
    EXPECT_EQ(apps.Apps()[0].AppPlatform(), 2);
    EXPECT_EQ(apps.Apps()[0].AppURL(), "");
    EXPECT_EQ(apps.Apps()[1].AppTitle(), "");
    EXPECT_EQ(apps.Apps()[1].AppPlatform(), 0);

    // The bare "[]" is refused here although a server may send it, because the parser expects the
    // wrapped form. 1e400 is beyond the range of a double, and the last text nests arrays a
    // hundred deep.
    const std::string refused[] = {
        "",
        "{\"apps\":}",
        "{\"apps\":null}",
        "{\"apps\":[\"x\"]}",
        "[]",
        "{\"apps\":[{\"Platform\":1e400}]}",
        "{\"apps\":" + std::string(100, '[') + std::string(100, ']') + "}",
    };
    for (const std::string& text : refused) {
        game::B_Apps kept;
        // Filled beforehand to show that a failed parse leaves the caller's list as it was, with
        // no half-read apps in it.
        kept.apps.resize(1);
        kept.apps[0].Title = "kept";
        std::string error;
        EXPECT_FALSE(game::ParseCrossPromotion(text, kept, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        ASSERT_EQ(kept.Apps().size(), 1u) << text;
        EXPECT_EQ(kept.Apps()[0].Title, "kept") << text;
    }
}

}  // namespace
