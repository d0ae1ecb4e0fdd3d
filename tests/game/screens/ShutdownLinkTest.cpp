// SPDX-License-Identifier: MIT
// The link between the shutdown button and what it switches off, on the
// real gameplay screen over real stages: shown only where the stage needs
// the button (its gate across the course, or its stored solution pressing
// it), the gate's copy on the button moving with the gate, the trail's
// pulse while a pull is on and the button can act, and a press's waves to
// each electromagnet it switches off and to the gate. Frame by frame,
// allocating nothing.

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/magnets/PushShow.h"
#include "game/play/Kibbo.h"
#include "game/play/PortalShow.h"
#include "game/play/Stage.h"
#include "game/screens/PushLink.h"
#include "game/screens/ShutdownLink.h"
#include "tests/game/screens/ScreenTest.h"
#include "tests/support/CountedAllocations.h"

namespace zvtest {
namespace {

using game::ShutdownLink;

const std::string DS =
    "1;Prefabs/Stage/Stage1|2;Prefabs/Ground|3;Prefabs/Kibbo|4;Prefabs/ElectroMagnet|5;Prefabs/Finish|"
    "12;Prefabs/Portal|14;Prefabs/Stage/ElectroMagnetPush";

// A course from the start (z 0) to the finish (z 10), with two
// electromagnets behind the start (they pull the character away from the
// finish, so no test wins by accident) and the portal at `portal`.
std::string Course(glm::vec3 portal, glm::vec3 portalTurn = glm::vec3(0.0f), const char* solution = nullptr) {
    nlohmann::json doc = nlohmann::json::parse(StageText(DS, {{1, {}},
                                                              {2, {0, 0, 5}, {10, 1, 22}},
                                                              {3, {0, 0, 0}},
                                                              {5, {0, 0, 10}},
                                                              {4, {-3, 0, -4}},
                                                              {4, {3, 0, -4}},
                                                              {12, portal, {1, 1, 1}, portalTurn}}));
    if (solution)
        doc["solution"] = nlohmann::json::parse(solution);
    return doc.dump();
}

// The same course with a push in place of the second electromagnet.
std::string PushCourse() {
    nlohmann::json doc = nlohmann::json::parse(Course({3.6f, 0, -2.6f}));
    for (auto& o : doc["objs"]) {
        if (o["k"] == 4 && o["p"]["x"] == 3000) {
            o["k"] = 14;
            break;
        }
    }
    return doc.dump();
}

enum : int { GATE_ACROSS = 5, GATE_BESIDE = 6, MARKED = 7, GATE_ALONG = 8, PUSHED = 9 };

class ShutdownLinkTest : public ScreenTest {
protected:
    ShutdownLinkTest() { savedLevel = 5; }
    void SetUp() override {
        ScreenTest::SetUp();
        UseStageFiles({
            {GATE_ACROSS, Course({0, 0, 5})},
            // Where stages without a gate to pass keep theirs: beside the start.
            {GATE_BESIDE, Course({3.6f, 0, -2.6f})},
            {MARKED, Course({3.6f, 0, -2.6f}, {}, R"([[0, 1.0], ["shutdown", 0.5]])")},
            // On the way, but turned to face across it: the way runs along its plane.
            {GATE_ALONG, Course({0, 0, 5}, {0, 90, 0})},
            {PUSHED, PushCourse()},
        });
        WaitForMenu();
        EnterGameplay();
        link = ui->uiGameplay->GetComponent<ShutdownLink>();
        ASSERT_NE(link, nullptr) << "the gameplay screen's template carries the link";
    }
    game::UIGameplay& hud() const { return *ui->uiGameplay; }
    void Play(int stage) {
        PlayLevel(stage);
        ASSERT_TRUE(
            StepUntil([&] { return !gm->isLoading() && gm->currStage && !gm->currStage->updateNow; }));
        Step();
        electros = ElectroMagnets();
        ASSERT_EQ(electros.size(), 2u);
        show = Environment()->GetComponentInChildren<game::PortalShow>();
        ASSERT_NE(show, nullptr);
    }
    static int Shown(const std::vector<zv::Ref<zv::Image>>& images) {
        int n = 0;
        for (auto& image : images)
            n += image && image->enabled() && image->gameObject().activeInHierarchy();
        return n;
    }
    int BarsShown() const {
        int n = 0;
        for (auto& bar : link->emblemBars) {
            auto* image = bar ? bar->GetComponent<zv::Image>() : nullptr;
            n += image && image->enabled() && image->gameObject().activeInHierarchy();
        }
        return n;
    }
    glm::vec2 At(const zv::Ref<zv::Image>& image) const {
        return image->rectTransform()->GetWorldRect().center();
    }
    glm::vec2 ButtonPixel() const {
        return hud().shutdown->GetComponent<zv::RectTransform>()->GetWorldRect().center();
    }
    glm::vec2 GatePixel() const { return ScreenPointOf(show->transform().TransformPoint(show->centre)); }
    glm::vec2 MagnetPixel(size_t i) const {
        return ScreenPointOf(electros[i]->transform().position() +
                             glm::vec3(0.0f, ShutdownLink::MAGNET_HEIGHT, 0.0f));
    }
    // The brightest dot of the first trail.
    int Brightest() const {
        int best = 0;
        for (int i = 1; i < ShutdownLink::TRAIL_DOTS; ++i) {
            if (link->dots[static_cast<size_t>(i)]->color.w > link->dots[static_cast<size_t>(best)]->color.w)
                best = i;
        }
        return best;
    }

    ShutdownLink* link = nullptr;
    game::PortalShow* show = nullptr;
    std::vector<game::ElectroMagnet*> electros;
};

TEST(ShutdownLinkRule, AWayGoesThroughAGateOnlyAcrossItsOpening) {
    const glm::vec3 centre{0.0f, 1.2f, 5.0f};
    const glm::vec3 facing{0.0f, 0.0f, 1.0f};
    const glm::vec3 across{1.0f, 0.0f, 0.0f};
    const float half = 1.1f;
    const float edge = half + ShutdownLink::COURSE_MARGIN;
    struct Case {
        glm::vec3 start, finish;
        bool through;
        const char* what;
    };
    for (const Case& c : {
             Case{{0, 0, 0}, {0, 0, 10}, true, "straight through the middle"},
             Case{{0, 0, 10}, {0, 0, 0}, true, "the other way"},
             Case{{-2, 0, 0}, {4, 0, 10}, true, "slanting through it"},
             Case{{edge - 0.05f, 0, 0}, {edge - 0.05f, 0, 10}, true, "just inside the margin"},
             Case{{edge + 0.05f, 0, 0}, {edge + 0.05f, 0, 10}, false, "just beside the margin"},
             Case{{0, 0, 6}, {0, 0, 12}, false, "both ends beyond it"},
             Case{{0, 0, 0}, {0, 0, 4}, false, "the finish before it"},
             Case{{0, 0, 5}, {0, 0, 10}, false, "starting in its plane"},
             Case{{0, 0, 5.0f - ShutdownLink::SIDE_MIN * 0.5f},
                  {0, 0, 10},
                  false,
                  "starting hardly before it"},
             Case{{0, 0, 5.0f - ShutdownLink::SIDE_MIN * 2.0f}, {0, 0, 10}, true, "starting just before it"},
             Case{{-6, 0, 5}, {6, 0, 5}, false, "along its plane"},
             Case{{-6, 0, 5.01f}, {6, 0, 4.99f}, false, "along its plane, a hair askew"},
         }) {
        EXPECT_EQ(ShutdownLink::ThroughGate(centre, facing, across, half, c.start, c.finish), c.through)
            << c.what;
    }
    // Turned a quarter about y, it faces along x.
    EXPECT_TRUE(ShutdownLink::ThroughGate(centre, across, -facing, half, {-6, 0, 5}, {6, 0, 5}));
    EXPECT_FALSE(ShutdownLink::ThroughGate(centre, across, -facing, half, {0, 0, 0}, {0, 0, 10}));
}

TEST(ShutdownLinkRule, ABodyIsPastAGateOnlyClearOfItOnTheFinishsSide) {
    const glm::vec3 centre{0.0f, 1.2f, 5.0f};
    const glm::vec3 facing{0.0f, 0.0f, 1.0f};
    const float clear = ShutdownLink::SIDE_MIN;
    struct Case {
        glm::vec3 finish, at;
        bool past;
        const char* what;
    };
    for (const Case& c : {
             Case{{0, 0, 10}, {0, 0, 0}, false, "at the start, in front of it"},
             Case{{0, 0, 10}, {0, 0, 5}, false, "standing in it"},
             Case{{0, 0, 10}, {0, 0, 5.0f + clear * 0.5f}, false, "hardly through it"},
             Case{{0, 0, 10}, {0, 0, 5.0f + clear * 2.0f}, true, "just through it"},
             Case{{0, 0, 10}, {4, 3, 8}, true, "through it, off to a side and up"},
             Case{{0, 0, 0}, {0, 0, 10}, false, "the finish the other way: in front of it"},
             Case{{0, 0, 0}, {0, 0, 2}, true, "the finish the other way: through it"},
         }) {
        EXPECT_EQ(ShutdownLink::PastGate(centre, facing, c.finish, c.at), c.past) << c.what;
    }
}

TEST(ShutdownLinkRule, APulseBrightensTheDotsItPassesOneAfterAnother) {
    // Leaving the button the first dot is the brightest, arriving the last;
    // resting, every dot is faint.
    EXPECT_GT(ShutdownLink::DotGlow(0, 0.05f), ShutdownLink::DotGlow(1, 0.05f));
    EXPECT_GT(ShutdownLink::DotGlow(ShutdownLink::TRAIL_DOTS - 1, 0.95f),
              ShutdownLink::DotGlow(ShutdownLink::TRAIL_DOTS - 2, 0.95f));
    for (int i = 0; i < ShutdownLink::TRAIL_DOTS; ++i)
        EXPECT_LT(ShutdownLink::DotGlow(i, 1.6f), 0.01f) << i;
}

TEST_F(ShutdownLinkTest, ShowsWhereTheStageNeedsTheButtonAndNowhereElse) {
    struct Case {
        int stage;
        bool needed, gate;
        const char* what;
    };
    for (const Case& c : {Case{GATE_ACROSS, true, true, "a gate across the course"},
                          Case{GATE_BESIDE, false, false, "a gate beside the start"},
                          Case{MARKED, true, false, "a solution that presses the button"},
                          Case{GATE_ALONG, false, false, "a gate the way runs along"}}) {
        SCOPED_TRACE(c.what);
        Play(c.stage);
        EXPECT_EQ(link->needed(), c.needed);
        EXPECT_EQ(link->gateInPlay(), c.gate);
        EXPECT_EQ(link->emblem->activeInHierarchy(), c.gate) << "the gate's copy on the button";
        EXPECT_EQ(Shown(link->dots), 0) << "nothing runs before a pull";

        TapElectroMagnet(*electros[0]);
        ASSERT_TRUE(AllOn(*electros[0]));
        StepSeconds(0.3);
        EXPECT_EQ(link->trails() > 0, c.needed) << "the trail while a pull is on";
        EXPECT_EQ(Shown(link->dots) > 0, c.needed);
        ASSERT_TRUE(TapButton(hud().shutdown.Get()));
        EXPECT_EQ(link->waves() > 0, c.needed) << "the press's waves";
        for (auto* electro : electros)
            EXPECT_TRUE(AllOff(*electro)) << "the press switches everything off wherever it shows";
        StepSeconds(1.1);
    }
}

TEST_F(ShutdownLinkTest, TheTrailPulsesTowardsTheGateWhileAPullIsOnAndTheButtonCanAct) {
    Play(GATE_ACROSS);
    Step(5);
    EXPECT_EQ(link->trails(), 0);
    EXPECT_FLOAT_EQ(link->emblemClosed(), 0.0f) << "the gate is open and so is its copy";
    EXPECT_EQ(BarsShown(), 0);

    // The pull goes on: from that frame the gate's bars drop, and the copy's
    // with them; the trail fades in with a pulse leaving the button.
    TapWorld(electros[0]->transform().position() + glm::vec3(0.0f, ShutdownLink::MAGNET_HEIGHT, 0.0f));
    ASSERT_TRUE(StepUntil([&] { return AllOn(*electros[0]); }, 3));
    EXPECT_EQ(link->trails(), 1) << "on the frame the pull comes on";
    EXPECT_LT(link->pulse(), 0.1f);
    float strength = link->trailStrength();
    EXPECT_GT(strength, 0.0f);
    for (int frame = 0; frame < 12; ++frame) {
        Step();
        float c = show->closed();
        EXPECT_FLOAT_EQ(link->emblemClosed(), c * c * (3.0f - 2.0f * c)) << "frame " << frame;
        EXPECT_GE(link->trailStrength(), strength);
        strength = link->trailStrength();
    }
    EXPECT_FLOAT_EQ(link->emblemClosed(), 1.0f);
    EXPECT_EQ(BarsShown(), static_cast<int>(link->emblemBars.size()));
    EXPECT_FLOAT_EQ(link->trailStrength(), 1.0f);

    // The dots run from the button to the gate, in order, and no further.
    ASSERT_EQ(Shown(link->dots), ShutdownLink::TRAIL_DOTS);
    glm::vec2 button = ButtonPixel();
    glm::vec2 gate = GatePixel();
    float way = glm::length(gate - button);
    float last = 0.0f;
    for (int i = 0; i < ShutdownLink::TRAIL_DOTS; ++i) {
        glm::vec2 p = At(link->dots[static_cast<size_t>(i)]);
        float along = glm::dot(p - button, (gate - button) / way);
        EXPECT_GT(along, last) << "dot " << i;
        EXPECT_LT(along, way) << "dot " << i;
        EXPECT_LT(
            std::abs((p.x - button.x) * (gate.y - button.y) - (p.y - button.y) * (gate.x - button.x)) / way,
            2.0f)
            << "dot " << i << " on the line";
        last = along;
    }
    // The pulse: the brightest dot moves from the button towards the gate,
    // the trail rests, and the next pulse leaves the button again.
    ASSERT_TRUE(StepUntil([&] { return link->pulse() < 0.1f; }, 60));
    int brightest = Brightest();
    EXPECT_LE(brightest, 1);
    bool rested = false;
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        if (link->pulse() > 1.0f) {
            rested = true;
        } else if (rested) {
            break;
        } else {
            EXPECT_GE(Brightest(), brightest) << "frame " << frame;
            brightest = Brightest();
        }
    }
    EXPECT_EQ(brightest, ShutdownLink::TRAIL_DOTS - 1) << "the pulse reached the gate";
    EXPECT_TRUE(rested);
    EXPECT_LE(Brightest(), 1) << "the next pulse leaves the button";

    // The pull goes off by its own tap: the gate opens, the trail fades.
    TapElectroMagnet(*electros[0]);
    StepSeconds(ShutdownLink::TRAIL_FADE_SECONDS + 0.1);
    EXPECT_EQ(link->trails(), 0);
    EXPECT_EQ(Shown(link->dots), 0);
    EXPECT_FLOAT_EQ(link->emblemClosed(), 0.0f);
    EXPECT_EQ(link->waves(), 0) << "only a press sends waves";

    // With no use left the button cannot act, and the trail does not invite it.
    hud().limitShutdown = 0;
    TapElectroMagnet(*electros[1]);
    StepSeconds(0.5);
    EXPECT_EQ(link->trails(), 0);
    EXPECT_FLOAT_EQ(link->emblemClosed(), 1.0f) << "the copy still follows the gate";
}

TEST_F(ShutdownLinkTest, APressSendsAWaveToEachPullItSwitchesOffAndToTheGate) {
    Play(GATE_ACROSS);
    TapElectroMagnet(*electros[0]);
    TapElectroMagnet(*electros[1]);
    StepSeconds(0.5);
    ASSERT_EQ(link->trails(), 1);

    ASSERT_TRUE(TapButton(hud().shutdown.Get()));
    ASSERT_EQ(hud().limitShutdown, 1);
    EXPECT_EQ(link->waves(), 3) << "both pulls and the gate";
    std::vector<glm::vec2> targets{MagnetPixel(0), MagnetPixel(1), GatePixel()};
    // The heads leave the button in the next frame (a press lands after
    // the frame's updates) and travel to their targets...
    Step();
    ASSERT_EQ(Shown(link->heads), 3);
    std::vector<float> left(3, 1e9f);
    int frames = 0;
    while (Shown(link->heads) > 0) {
        ASSERT_EQ(Shown(link->heads), 3);
        ASSERT_LT(++frames, 30);
        for (size_t i = 0; i < 3; ++i) {
            float d = glm::length(At(link->heads[i]) - targets[i]);
            EXPECT_LT(d, left[i]) << "wave " << i << " closes in";
            left[i] = d;
        }
        Step();
    }
    // ... and a ring opens on each, then fades.
    ASSERT_EQ(Shown(link->rings), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LT(glm::length(At(link->rings[i]) - targets[i]), 2.0f) << "ring " << i;
    float size = link->rings[0]->rectTransform()->sizeDelta.x;
    Step(2);
    EXPECT_GT(link->rings[0]->rectTransform()->sizeDelta.x, size) << "the ring opens";
    StepSeconds(ShutdownLink::WAVE_SECONDS);
    EXPECT_EQ(link->waves(), 0);
    EXPECT_EQ(Shown(link->heads) + Shown(link->rings), 0);

    // Everything is off: no trail while the shutdown is under way or after.
    EXPECT_EQ(link->trails(), 0);
    EXPECT_FLOAT_EQ(link->emblemClosed(), 0.0f) << "the bars lifted with the gate's";
    // The next pull, after the button's second: the trail is back.
    StepSeconds(0.5);
    TapElectroMagnet(*electros[1]);
    StepSeconds(0.3);
    EXPECT_EQ(link->trails(), 1);
}

TEST_F(ShutdownLinkTest, WithoutAGateInPlayTheTrailsRunToThePullsThatAreOn) {
    Play(MARKED);
    EXPECT_FALSE(link->emblem->activeInHierarchy());
    TapElectroMagnet(*electros[0]);
    StepSeconds(0.3);
    EXPECT_EQ(link->trails(), 1);
    TapElectroMagnet(*electros[1]);
    StepSeconds(0.3);
    EXPECT_EQ(link->trails(), 2);
    EXPECT_EQ(Shown(link->dots), 2 * ShutdownLink::TRAIL_DOTS);
    // The last dot of each trail lies towards its own electromagnet.
    for (size_t k = 0; k < 2; ++k) {
        glm::vec2 end = At(link->dots[(k + 1) * ShutdownLink::TRAIL_DOTS - 1]);
        EXPECT_LT(glm::length(end - MagnetPixel(k)), glm::length(end - MagnetPixel(1 - k))) << "trail " << k;
    }
    ASSERT_TRUE(TapButton(hud().shutdown.Get()));
    EXPECT_EQ(link->waves(), 2) << "one wave to each pull, none to a gate out of play";
}

TEST_F(ShutdownLinkTest, TheTrailInvitesOnlyWhileACharacterIsInFrontOfTheGate) {
    Play(GATE_ACROSS);
    game::Kibbo* kibbo = gm->kibbos.front().Get();
    ASSERT_TRUE(kibbo && kibbo->skin());
    zv::Rigidbody* body = kibbo->skin()->GetComponentInChildren<zv::Rigidbody>();
    ASSERT_NE(body, nullptr);
    TapElectroMagnet(*electros[0]);
    StepSeconds(0.3);
    ASSERT_EQ(link->trails(), 1) << "in front of the gate, with a pull on";
    EXPECT_TRUE(link->BeforeGate());

    // Through the gate (the pull, behind the start, holds it against the
    // bars): nothing left for a press to let through.
    glm::vec3 start = body->position();
    body->MovePosition(start + glm::vec3(0.0f, 0.0f, 6.5f));
    StepSeconds(ShutdownLink::TRAIL_FADE_SECONDS + 0.1);
    ASSERT_GT(kibbo->skin()->transform().position().z, 5.0f + ShutdownLink::SIDE_MIN);
    EXPECT_FALSE(link->BeforeGate());
    EXPECT_EQ(link->trails(), 0);
    EXPECT_EQ(Shown(link->dots), 0);
    EXPECT_TRUE(link->emblem->activeInHierarchy()) << "the button still shows the gate it opens";
    // A press still switches the pull off and says so, but to the pull alone.
    link->Pressed();
    EXPECT_EQ(link->waves(), 1) << "no wave to a gate nobody is waiting at";
    StepSeconds(ShutdownLink::WAVE_SECONDS);

    // Back in front of it: the invitation is back.
    body->MovePosition(start);
    Step(2);
    EXPECT_TRUE(link->BeforeGate());
    EXPECT_EQ(link->trails(), 1);
}

TEST_F(ShutdownLinkTest, DrawingTheLinksFramesAllocatesNothing) {
    Play(GATE_ACROSS);
    TapElectroMagnet(*electros[0]);
    TapElectroMagnet(*electros[1]);
    StepSeconds(0.5);
    // The screen's call ahead of a press, without the press: the waves run
    // while the pulls, and so the trail, stay on.
    link->Pressed();
    Step();
    ASSERT_EQ(link->waves(), 3);
    ASSERT_EQ(link->trails(), 1);
    ASSERT_TRUE(CountSeesAnAllocation()) << "the count counts";
    EXPECT_EQ(AllocationsDuring([&] {
                  for (int i = 0; i < 30; ++i)
                      link->Update();
              }),
              0);

    // The push's link beside it: the push on before its pull, trail and
    // bubble, then the pull's wave under way.
    Play(PUSHED);
    auto* push = ui->uiGameplay->GetComponent<game::PushLink>();
    ASSERT_NE(push, nullptr);
    game::ElectroMagnet* pushMagnet = electros[0];
    if (!pushMagnet->gameObject().GetComponentInChildren<game::PushShow>())
        pushMagnet = electros[1];
    TapElectroMagnet(*pushMagnet);
    StepSeconds(0.3);
    ASSERT_EQ(push->trails(), 1);
    EXPECT_EQ(AllocationsDuring([&] {
                  for (int i = 0; i < 30; ++i)
                      push->Update();
              }),
              0);
    TapElectroMagnet(*electros[pushMagnet == electros[0] ? 1 : 0]);
    ASSERT_EQ(push->waves(), 1);
    EXPECT_EQ(AllocationsDuring([&] {
                  for (int i = 0; i < 5; ++i)
                      push->Update();
              }),
              0);
}

}  // namespace
}  // namespace zvtest
