// SPDX-License-Identifier: MIT
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Paths.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineTest.h"

namespace {

using zv::AnimationEvent;
using zv::AnimationTrack;
using zv::AnimatorState;
using zv::Keyframe;
using zv::TrackProperty;

// Records the events an animation calls on its object.
class EventLog : public zv::Component {
public:
    std::vector<std::string> calls;
    void Mark(const std::string& what) { calls.push_back(what); }
    // The cast drops the fraction and the prefix sets number calls apart from text calls: 7 is
    // logged as "n7".
    void Amount(float n) { calls.push_back("n" + std::to_string(static_cast<int>(n))); }
    void HideSelf() {
        calls.push_back("hide");
        gameObject().SetActive(false);
    }
    void DestroySelf() {
        calls.push_back("destroy");
        zv::Destroy(&gameObject());
    }
    // The log dies with the component, so it is copied to a static that a test can read
    // afterwards. The static is shared by all EventLogs and keeps the copy of the one destroyed
    // last.
    void OnDestroy() override { callsAtDestroy = calls; }
    static inline std::vector<std::string> callsAtDestroy;
};

// Animation events name their operation as text; these entries tie each name to its method.
ZV_REGISTER_TYPE(EventLog) {
    type.Operation("Mark", &EventLog::Mark)
        .Operation("Amount", &EventLog::Amount)
        .Operation("HideSelf", &EventLog::HideSelf)
        .Operation("DestroySelf", &EventLog::DestroySelf);
}

// Mark takes the text and Amount the number, so an event sets one and leaves the other at its
// default.
AnimationEvent Event(float time, const std::string& op, const std::string& text = "", float number = 0) {
    AnimationEvent e;
    e.time = time;
    e.operation = op;
    e.text = text;
    e.number = number;
    return e;
}

// The value holds as many numbers as the property needs: two for an anchored position, one for
// ACTIVE or ALPHA.
Keyframe Key(float time, std::vector<float> value, zv::Ease ease = zv::Ease::LINEAR) {
    Keyframe k;
    k.time = time;
    k.value = std::move(value);
    k.ease = ease;
    return k;
}

// Gives each test a fresh controller and a screen with a child Panel. Idle loops every second with
// two events; Exit runs once for half a second and slides, fades and hides the panel. The animator
// shares the controller by pointer, so a test can change controller->states before calling Play.
class AnimatorTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controller = std::make_shared<zv::AnimatorController>();
        AnimatorState idle;
        idle.name = "Idle";
        idle.duration = 1.0f;
        idle.loop = true;
        // The later event is listed first, while the tests expect "a" (0.25) before "b" (0.75):
        // firing has to follow the times, not the list.
        idle.events = {Event(0.75f, "Mark", "b"), Event(0.25f, "Mark", "a")};
        AnimatorState exit;
        exit.name = "Exit";
        exit.duration = 0.5f;
        AnimationTrack slide;
        // The path is relative to the animator's own object, here its child; an empty path means
        // the object itself.
        slide.path = "Panel";
        slide.property = TrackProperty::ANCHORED_POSITION;
        slide.keys = {Key(0, {0, 0}), Key(0.5f, {0, -100})};
        AnimationTrack hide;
        hide.path = "Panel";
        hide.property = TrackProperty::ACTIVE;
        // Unlike the slide and the fade, this must not take effect partway: at 0.25 the panel is
        // still expected to be active.
        hide.keys = {Key(0, {1}), Key(0.5f, {0})};
        AnimationTrack fade;
        fade.path = "Panel";
        fade.property = TrackProperty::ALPHA;
        fade.keys = {Key(0, {1}), Key(0.5f, {0})};
        exit.tracks = {slide, hide, fade};
        // The first and last events sit on the state's very edges, 0 and the full duration, and
        // each must still fire exactly once.
        exit.events = {Event(0, "Mark", "start"), Event(0.2f, "Amount", "", 7), Event(0.5f, "Mark", "end")};
        controller->states = {idle, exit};

        object = scene().CreateGameObject("Screen");
        events = object->AddComponent<EventLog>();
        panel = scene().CreateGameObject("Panel", &object->transform());
        panelRect = panel->AddComponent<zv::RectTransform>();
        panelImage = panel->AddComponent<zv::Image>();
        animator = object->AddComponent<zv::Animator>();
        animator->controller = controller;
    }

    std::shared_ptr<zv::AnimatorController> controller;
    zv::GameObject* object = nullptr;
    zv::GameObject* panel = nullptr;
    zv::RectTransform* panelRect = nullptr;
    zv::Image* panelImage = nullptr;
    EventLog* events = nullptr;
    zv::Animator* animator = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(AnimatorTest, PlayingAStatePosesItsTracksAndSwitchingRestarts) {
    animator->Play("Exit");
    EXPECT_EQ(animator->currentState(), "Exit");
    EXPECT_EQ(panelRect->anchoredPosition, glm::vec2(0, 0));
    // Half of the 0.5 s with linear keys: y is -100 * 0.5 = -50, and alpha is 1 - 0.5 = 0.5.
    animator->Advance(0.25f);
    EXPECT_NEAR(panelRect->anchoredPosition.y, -50.0f, 1e-4f);
    EXPECT_NEAR(panelImage->color.w, 0.5f, 1e-4f);
    EXPECT_TRUE(panel->activeSelf());

    animator->Play("Idle");
    EXPECT_TRUE(animator->IsPlaying("Idle"));
    animator->Play("Exit");
    EXPECT_EQ(animator->stateTime(), 0.0f);
    // The panel was at -50 when Idle, which has no tracks, took over. Reading 0 here shows that
    // Play applies the first pose itself, before any Advance.
    EXPECT_EQ(panelRect->anchoredPosition, glm::vec2(0, 0));

    // The step runs 0.1 s past the end, so the last keys must hold exactly and the state must stop
    // playing.
    animator->Advance(0.6f);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_NEAR(panelRect->anchoredPosition.y, -100.0f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownStateKeepsTheCurrentOneAndWarns) {
    animator->Play("Idle");
    animator->Play("Nope");
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_TRUE(log->Contains("Nope"));
}

TEST_F(AnimatorTest, ALoopingStateFiresItsEventsEveryCycleInOrder) {
    animator->Play("Idle");
    // Two and a half cycles pass the events at 0.25, 0.75, 1.25, 1.75 and 2.25, but not the one at
    // 2.75. normalizedTime keeps counting whole cycles, so it is near 2.5 and not 0.5.
    StepSeconds(2.5);
    EXPECT_EQ(events->calls, (Calls{"a", "b", "a", "b", "a"}));
    EXPECT_TRUE(animator->IsPlaying());
    EXPECT_NEAR(animator->normalizedTime(), 2.5f, 0.05f);
}

TEST_F(AnimatorTest, EventsFireOnceEvenWhenAFrameSkipsOverThem) {
    struct Case {
        const char* name;
        std::vector<float> steps;
        Calls expected;
    };
    // Each case plays Exit from its start with the listed steps. The event at 0 waits until time
    // moves: a step of 0 fires nothing, 0.001 fires "start". In the second case 0.2 lands on "n7"
    // and 0.2 + 0.3 on "end", and the further 0.1 must not repeat "end". In the last, 0.1 + 0.39 =
    // 0.49 stops before it.
    const Case cases[] = {
        {"one frame jumps past the end", {3.0f}, {"start", "n7", "end"}},
        {"frames land exactly on event times", {0.2f, 0.3f, 0.1f}, {"start", "n7", "end"}},
        {"no time yet", {0.0f}, {}},
        {"the first moment", {0.001f}, {"start"}},
        {"stopping just short of the end", {0.1f, 0.39f}, {"start", "n7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events->calls.clear();
        // A case that reached the end left the panel inactive through its ACTIVE track.
        panel->SetActive(true);
        animator->Play("Exit");
        for (float dt : c.steps)
            animator->Advance(dt);
        EXPECT_EQ(events->calls, c.expected);
    }
    // A looping state skipping two cycles in one frame still fires each event per cycle.
    events->calls.clear();
    animator->Play("Idle");
    animator->Advance(2.3f);
    EXPECT_EQ(events->calls, (Calls{"a", "b", "a", "b", "a"}));
}

TEST_F(AnimatorTest, RealTimeAnimatorsRunWhileTheGameIsPaused) {
    auto* other = scene().CreateGameObject("GameTime");
    auto* otherLog = other->AddComponent<EventLog>();
    auto* gameTime = other->AddComponent<zv::Animator>();
    // Two animators share one controller, so time and fired events must be kept per animator. This
    // object has no Panel child, yet its events are still expected: a track without a target must
    // not stop playback.
    gameTime->controller = controller;
    animator->useUnscaledTime = true;
    zv::Time::timeScale = 0.0f;
    animator->Play("Exit");
    gameTime->Play("Exit");
    StepSeconds(1.0);
    EXPECT_EQ(events->calls, (Calls{"start", "n7", "end"}));
    // Not even "start" fires, because game time never leaves 0.
    EXPECT_EQ(otherLog->calls, (Calls{}));
    EXPECT_EQ(gameTime->stateTime(), 0.0f);
    zv::Time::timeScale = 1.0f;
    StepSeconds(1.0);
    EXPECT_EQ(otherLog->calls, (Calls{"start", "n7", "end"}));
}

TEST_F(AnimatorTest, ADisabledAnimatorHoldsItsPose) {
    animator->Play("Exit");
    // Stops partway through the slide, where an animator that kept running would change y.
    Step(6);
    float y = panelRect->anchoredPosition.y;
    animator->SetEnabled(false);
    Step(6);
    EXPECT_EQ(panelRect->anchoredPosition.y, y);
}

TEST_F(AnimatorTest, AnEventThatDeactivatesItsObjectEndsTheFrameSafely) {
    // Index 1 is Exit. Both events lie inside the single 1.0 s step below; the first switches the
    // object off, so the second must be skipped although its time has passed.
    controller->states[1].events = {Event(0.1f, "HideSelf"), Event(0.2f, "Mark", "after")};
    animator->Play("Exit");
    animator->Advance(1.0f);
    EXPECT_EQ(events->calls, (Calls{"hide"}));
    EXPECT_FALSE(object->activeSelf());
    Step(30);
    EXPECT_EQ(events->calls, (Calls{"hide"}));
}

TEST_F(AnimatorTest, AnEventThatDestroysItsObjectIsSafe) {
    controller->states[1].events = {Event(0.1f, "DestroySelf"), Event(0.2f, "Mark", "after")};
    animator->Play("Exit");
    // The Ref turns false once the object is destroyed, while the raw pointers object and events
    // would dangle. That is why the calls are read from the static copy.
    zv::Ref<zv::GameObject> screen(object);
    StepSeconds(0.5);
    EXPECT_FALSE(screen);
    EXPECT_EQ(EventLog::callsAtDestroy, (Calls{"destroy"}));
    Step(5);
}

TEST_F(AnimatorTest, ControllersLoadAsDataAssetsAndBadKeysAreDropped) {
    namespace fs = std::filesystem;
    fs::path root = dataDir / "assets";
    fs::create_directories(root / "Resources" / "Anim");
    fs::create_directories(root / "Settings");
    // The keys are out of time order, and the one at 0.25 has two values where ROTATION takes one.
    // Loading must drop that key with a log line and sort the other two. The temporary stream
    // closes at the end of this statement, so the file is complete before Load reads it.
    std::ofstream(root / "Resources" / "Anim" / "Coin.json") << R"({
      "asset": "AnimatorController", "defaultState": "Spin",
      "states": [ { "name": "Spin", "duration": 0.5, "loop": true,
        "tracks": [ { "path": "", "property": "ROTATION",
                      "keys": [ { "time": 0.5, "value": [360], "ease": "IN_OUT_SINE" },
                                { "time": 0, "value": [0] },
                                { "time": 0.25, "value": [1, 2] } ] } ],
        "events": [ { "time": 0.1, "operation": "Mark", "text": "spun" } ] } ] })";
    // Both calls must come before Load, so that the asset is looked up in the new folder and not
    // answered from the cache.
    zv::Paths::SetAssetsFolder(root.string());
    zv::Resources::ClearCache();
    auto loaded = zv::Resources::Load<zv::AnimatorController>("Anim/Coin");
    ASSERT_TRUE(loaded);
    auto* coin = scene().CreateGameObject("Coin");
    auto* coinLog = coin->AddComponent<EventLog>();
    auto* coinAnimator = coin->AddComponent<zv::Animator>();
    coinAnimator->controller = loaded;
    coinAnimator->Play("Spin");
    EXPECT_TRUE(log->Contains("wrong number of values"));
    ASSERT_EQ(loaded->states[0].tracks[0].keys.size(), 2u);
    EXPECT_EQ(loaded->states[0].tracks[0].keys[0].time, 0.0f);
    coinAnimator->Advance(0.25f);
    // Halfway through 0.5 s, IN_OUT_SINE and LINEAR both give 0.5, so the angle is 360 * 0.5 =
    // 180. The sign is dropped because 180 and -180 are the same rotation.
    EXPECT_NEAR(std::abs(coin->transform().localEulerAngles().z), 180.0f, 0.5f);
    EXPECT_EQ(coinLog->calls, (Calls{"spun"}));
}

}  // namespace
