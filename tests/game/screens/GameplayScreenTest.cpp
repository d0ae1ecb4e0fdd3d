// SPDX-License-Identifier: MIT
// The gameplay screen: its countdown text and warning, the shutdown button's
// uses and the delayed loss, the section bar's fill, and the tutorial of
// level 1.
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/magnets/Magnet.h"
#include "game/screens/TutorialSpotlight.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UISection.h"
#include "game/screens/UITutorial.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

using game::UISTATE;

// Starts the gameplay tests from a saved level 2, where the countdown is shown, with the menu
// settled and play entered. The level is set in the constructor because googletest runs that
// before SetUp, so it is in place when the base class boots the game. The tests then drive the HUD
// through taps or direct state changes and step the clock to just before and just after a moment
// that matters.
class GameplayScreenTest : public ScreenTest {
protected:
    GameplayScreenTest() { savedLevel = 2; }
    void SetUp() override {
        ScreenTest::SetUp();
        WaitForMenu();
        EnterGameplay();
    }
    game::UIGameplay& hud() { return *ui->uiGameplay; }
};

TEST_F(GameplayScreenTest, CountdownShowsWholeSecondsAndWarnsAtTenSecondsOnce) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Times are rounded to the nearest second with halves going up: 59.5 reads 60s and 59.4 reads
    // 59s. The 0.5 case rules out rounding halves to even, which would give 0s.
    for (const Case& c : {Case{60.0f, "60s"}, Case{59.6f, "60s"}, Case{59.5f, "60s"}, Case{59.4f, "59s"},
                          Case{0.5f, "1s"}, Case{0.4f, "0s"}})
        EXPECT_EQ(game::UIGameplay::TimeText(c.seconds), c.text) << c.seconds;

    EXPECT_TRUE(hud().timerGO->activeSelf()) << "shown from level 2 on";
    // The countdown has not started yet, so the label must still match the level's own time in
    // ui->timer. Going through TimeText keeps the check independent of how long the level is.
    EXPECT_EQ(hud().text_Time->text, game::UIGameplay::TimeText(ui->timer));
    // On and off again: the clock starts, the characters stay put.
    TapElectroMagnet(*ElectroMagnets().at(0));
    TapElectroMagnet(*ElectroMagnets().at(0));
    ASSERT_TRUE(gm->startTimer) << "the first touch starts the countdown";
    // Close to the warning: it fires once when the time falls to 10 s.
    hud().timer = 10.2f;
    auto* sound = game::SoundManager::Instance();
    // From 10.2 this leaves about 10.1, still above the threshold. The next 0.2 s takes it to
    // about 9.9, so the warning has to start between the two checks.
    StepSeconds(0.1);
    EXPECT_FALSE(hud().timer_anim->IsPlaying("AlmostOver"));
    StepSeconds(0.2);
    EXPECT_TRUE(hud().timer_anim->IsPlaying("AlmostOver"));
    EXPECT_TRUE(sound->audioSourceTimer->isPlaying()) << "the tick runs";
    EXPECT_FALSE(hud().boolTimer) << "disarmed once fired";
    // Running out loses the level on time.
    StepSeconds(10.5);
    // About 9.9 s were left, so 10.5 s passes zero with some 0.6 s over for the lose screen to
    // open. isBomb staying false tells this loss from one by a bomb.
    EXPECT_TRUE(ui->isLose);
    EXPECT_FALSE(gm->isBomb);
    EXPECT_EQ(ui->currState, UISTATE::LOSE);
    EXPECT_FALSE(sound->audioSourceTimer->isPlaying()) << "the lose screen stops the tick";
}

// Follows the button through both uses. The presses are timed round the one-second busy period:
// the one at 0.5 s must not count, the one after a further 0.6 s must.
TEST_F(GameplayScreenTest, ShutdownTwiceThenTheAttemptIsLostTwoSecondsLater) {
    TapElectroMagnet(*ElectroMagnets().at(0));
    ASSERT_TRUE(AllOn(*ElectroMagnets().at(0)));
    ASSERT_TRUE(TapButton(hud().shutdown.Get()));
    EXPECT_EQ(hud().text_Shutdown->text, "X1");
    for (auto* electro : ElectroMagnets())
        EXPECT_TRUE(AllOff(*electro));
    EXPECT_TRUE(hud().shutdownContainer[0]->activeSelf()) << "the busy look for a second";
    StepSeconds(0.5);
    ASSERT_TRUE(TapButton(hud().shutdown.Get()));
    EXPECT_EQ(hud().text_Shutdown->text, "X1") << "a press within the second only vibrates";
    StepSeconds(0.6);
    EXPECT_TRUE(hud().shutdownContainer[1]->activeSelf());
    ASSERT_TRUE(TapButton(hud().shutdown.Get()));
    EXPECT_EQ(hud().text_Shutdown->text, "X0");
    // Stops 0.2 s short of the delay, then steps 0.3 s, so the loss must fall inside that window.
    // Taking the delay from the constant keeps the test valid if its value changes.
    StepSeconds(game::UIGameplay::SHUTDOWN_LOSE_SECONDS - 0.2);
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    StepSeconds(0.3);
    EXPECT_EQ(ui->currState, UISTATE::LOSE);
}

TEST_F(GameplayScreenTest, ARetryWithinTheTwoSecondsIsNotLostByTheOldAttemptsCheck) {
    // Calls Shutdown directly, without the button. The 1.1 s between the calls outlasts the busy
    // second; a second call made sooner would not use up the last shutdown and the assertion on
    // limitShutdown would stop the test.
    hud().Shutdown();
    StepSeconds(1.1);
    hud().Shutdown();
    ASSERT_EQ(hud().limitShutdown, 0);
    ASSERT_TRUE(TapButton(hud().retry.Get()));
    // Three seconds is longer than the two-second delay, so a check left over from the first
    // attempt would have fired by now. The limit back at 2 shows that a new attempt really began.
    StepSeconds(3.0);
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(hud().limitShutdown, 2);
}

TEST_F(GameplayScreenTest, SectionBarFillsFromTheGiftCounterPanelByPanel) {
    // Back to the menu and in again with two wins since the last box.
    ui->SetGiftCounter(2);
    // Entering play from the menu is what runs the bar's entrance, so the state goes out and back
    // after the counter is set. With a counter of 2, sections 0 and 1 are filled and 2 and 3 are
    // not.
    ui->SetUIState(UISTATE::MAINMENU);
    ui->SetUIState(UISTATE::GAMEPLAY);
    auto& sections = hud().section;
    ASSERT_EQ(sections.size(), 4u);
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i]->fill->activeSelf(), i < 2) << "section " << i;
        EXPECT_EQ(sections[i]->panelAnim->currentState(), "Spawn");
    }
    // Half a second, then one panel every 0.2 s.
    StepSeconds(0.45);
    EXPECT_EQ(sections[0]->panelAnim->currentState(), "Spawn");
    StepSeconds(0.1);
    EXPECT_EQ(sections[0]->panelAnim->currentState(), "Normal");
    EXPECT_EQ(sections[1]->panelAnim->currentState(), "Spawn");
    StepSeconds(0.2);
    EXPECT_EQ(sections[1]->panelAnim->currentState(), "Normal");
    EXPECT_EQ(sections[2]->panelAnim->currentState(), "Spawn");
    StepSeconds(0.4);
    EXPECT_EQ(sections[3]->panelAnim->currentState(), "Normal");
    // A retry skips the bar.
    sections[0]->PlayPanelAnim("Spawn");
    ui->SetUIState(UISTATE::GAMEPLAY);
    StepSeconds(1.0);
    EXPECT_EQ(sections[0]->panelAnim->currentState(), "Spawn");
}

// Level 1 and its tutorial, from a fresh record.
class TutorialTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WaitForMenu();
        EnterGameplay();
    }
    game::UITutorial& tutorial() { return *ui->uiTutorial; }
    const std::string& shown() { return tutorial().text_Tutorial->text; }
    // A press on the open course, clear of every button.
    void PressTheCourse() {
        // The first kibbo's world position is projected to pixels, so the press follows the camera
        // and the level's layout instead of a fixed point.
        glm::vec3 p = zv::Camera::main()->WorldToScreenPoint(gm->kibbos.at(0)->transform().position());
        Tap({p.x, p.y});
        Step(2);
    }
};

TEST_F(TutorialTest, ScriptWalksThroughItsTextsAndTheReleaseHintFollowsTheFirstTouch) {
    EXPECT_TRUE(ui->UITutorial->activeSelf());
    EXPECT_EQ(shown(), "Welcome to Zorvane :)");
    EXPECT_FALSE(tutorial().hand->gameObject().activeSelf());
    EXPECT_FALSE(ui->uiGameplay->timerGO->activeSelf()) << "level 1 has no countdown";

    PressTheCourse();
    EXPECT_EQ(shown(), "This is your character");
    EXPECT_EQ(tutorial().target.Get(), &gm->kibbos.at(0)->gameObject());
    EXPECT_TRUE(tutorial().hand->gameObject().activeSelf());
    EXPECT_FALSE(tutorial().nextStep->gameObject().activeSelf());
    EXPECT_TRUE(tutorial().raycast->gameObject().activeSelf());
    // Pressed while the script is already running. A restart would bring the character text back
    // and delay the magnet text beyond the two seconds stepped next.
    PressTheCourse();
    StepSeconds(2.0);
    EXPECT_EQ(shown(), "This is magnet") << "a second press does not restart the script";
    EXPECT_EQ(tutorial().dimmer->anchoredPosition, glm::vec2(0.0f, 120.0f));
    // The hand moves to an electromagnet's magnet, not the character's own.
    ASSERT_TRUE(tutorial().target);
    auto* magnet = tutorial().target->GetComponent<game::Magnet>();
    ASSERT_NE(magnet, nullptr);
    // The pole is what tells the two kinds of magnet apart here: a target still on the character's
    // magnet would fail this check.
    EXPECT_EQ(magnet->MagneticPole, game::Pole::South);
    StepSeconds(2.0);
    EXPECT_EQ(shown(), "Now, Press the magnet");
    EXPECT_FALSE(tutorial().raycast->gameObject().activeSelf());

    TapElectroMagnet(*ElectroMagnets().at(0));
    // The hint is due about a second after the touch: 0.8 s is still too early and 1.1 s is late
    // enough. The second touch then ends the pointing, hiding both hand and dimmer.
    StepSeconds(0.8);
    EXPECT_EQ(shown(), "Now, Press the magnet");
    StepSeconds(0.3);
    EXPECT_EQ(shown(), "Don't Forget release it");
    TapElectroMagnet(*ElectroMagnets().at(0));
    EXPECT_FALSE(tutorial().hand->gameObject().activeSelf());
    EXPECT_FALSE(tutorial().dimmer->gameObject().activeSelf());
}

// The dimmer's pieces round a hole, in the dimmer's units: a hole inside
// the dimmer, one at its corner (cut at the edges) and one past it.
TEST(TutorialSpotlightTest, PiecesTileTheDimmerRoundTheHole) {
    using Spot = game::TutorialSpotlight;
    const glm::vec2 area(1000.0f, 2000.0f);
    // Packs a piece's bounds as x = left, y = bottom, z = right, w = top, with y growing upwards.
    // The area is centred on zero, so its bounds are -500 to 500 and -1000 to 1000.
    auto edges = [](const Spot::Piece& p) {
        return glm::vec4(p.centre - p.size * 0.5f, p.centre + p.size * 0.5f);
    };
    auto areaOf = [](const Spot::Piece& p) { return p.size.x * p.size.y; };
    struct Case {
        glm::vec2 centre;
        glm::vec2 holeSize;
    };
    // The hole is 300 units square before cutting. Centred at (450, 950) it would span 300 to 600
    // by 800 to 1100, so the edges at 500 and 1000 leave 200 by 200. Centred at x = 900 it starts
    // at 750, past the edge, so its width becomes 0 while its height stays 300.
    for (const Case& c : {Case{{100.0f, -300.0f}, {300.0f, 300.0f}}, Case{{450.0f, 950.0f}, {200.0f, 200.0f}},
                          Case{{900.0f, 0.0f}, {0.0f, 300.0f}}}) {
        SCOPED_TRACE(c.centre.x);
        const Spot::Layout l = Spot::Place(area, c.centre, 300.0f);
        EXPECT_NEAR(l.hole.size.x, c.holeSize.x, 0.01f);
        EXPECT_NEAR(l.hole.size.y, c.holeSize.y, 0.01f);
        float covered = 0.0f;
        for (const Spot::Piece* p : {&l.hole, &l.top, &l.bottom, &l.left, &l.right}) {
            // Sizes must not be negative, because a negative area would be subtracted from the sum
            // below and could hide an overlap.
            EXPECT_GE(p->size.x, 0.0f);
            EXPECT_GE(p->size.y, 0.0f);
            const glm::vec4 e = edges(*p);
            EXPECT_GE(e.x, -500.01f);
            EXPECT_LE(e.z, 500.01f);
            EXPECT_GE(e.y, -1000.01f);
            EXPECT_LE(e.w, 1000.01f);
            covered += areaOf(*p);
        }
        // Inside the dimmer, five pieces that cover it all cover it once.
        EXPECT_NEAR(covered, area.x * area.y, 1.0f);
        // A hole of zero width has no sides for the pieces to meet, so the third case skips these
        // checks and relies on bounds and total area.
        if (l.hole.size.x > 0.0f) {
            EXPECT_NEAR(edges(l.top).y, edges(l.hole).w, 0.01f) << "the top piece starts at the hole's top";
            EXPECT_NEAR(edges(l.bottom).w, edges(l.hole).y, 0.01f);
            EXPECT_NEAR(edges(l.left).z, edges(l.hole).x, 0.01f);
            EXPECT_NEAR(edges(l.right).x, edges(l.hole).z, 0.01f);
        }
    }
}

// The lit cut-out sits over what the script points at, the character and
// then the magnet, on screen; the hand stays below it, never over the small
// magnet; with nothing pointed at the whole dimmer dims.
TEST_F(TutorialTest, TheDimmersCutOutLightsTheTargetAndTheHandLeavesItClear) {
    auto* spot = ui->UITutorial->GetComponent<game::TutorialSpotlight>();
    ASSERT_NE(spot, nullptr);
    ASSERT_TRUE(spot->hole);
    auto* dimImage = tutorial().dimmer->GetComponent<zv::Image>();
    ASSERT_NE(dimImage, nullptr);
    Step();
    EXPECT_FALSE(spot->open()) << "the welcome text dims everything";
    EXPECT_TRUE(dimImage->enabled());
    EXPECT_FALSE(spot->hole->gameObject().activeSelf());

    zv::Camera* camera = zv::Camera::main();
    // An ASSERT inside this lambda returns from the lambda alone; the test body carries on after
    // it.
    auto expectLit = [&](zv::GameObject& target) {
        Step();
        ASSERT_TRUE(spot->open());
        EXPECT_FALSE(dimImage->enabled()) << "the pieces dim round the hole instead";
        const glm::vec3 at = camera->WorldToScreenPoint(target.transform().position());
        const zv::Rect hole = spot->hole->GetWorldRect();
        EXPECT_NEAR(hole.center().x, at.x, 2.0f);
        EXPECT_NEAR(hole.center().y, at.y, 2.0f);
        EXPECT_GT(hole.width(), 40.0f) << "a hole a player can see round the target";
        for (zv::RectTransform* piece :
             {spot->top.Get(), spot->bottom.Get(), spot->left.Get(), spot->right.Get()}) {
            ASSERT_NE(piece, nullptr);
            EXPECT_TRUE(piece->gameObject().activeInHierarchy());
            EXPECT_FALSE(piece->ContainsScreenPoint({at.x, at.y}))
                << piece->gameObject().name << " covers it";
        }
        // The hand at every point of its bob.
        zv::RectTransform* hand = tutorial().hand->rectTransform();
        for (int frame = 0; frame < 30; ++frame) {
            Step();
            const zv::Rect r = hand->GetWorldRect();
            // Screen y grows upwards, so the hand's top edge must lie below the hole's bottom
            // edge, give or take a pixel. The frames are stepped one by one because the hand moves
            // and a single sample could miss its highest point.
            EXPECT_LT(r.max.y, hole.min.y + 1.0f) << "the hand reaches into the cut-out, frame " << frame;
            EXPECT_FALSE(hand->ContainsScreenPoint({at.x, at.y}));
        }
    };
    PressTheCourse();
    ASSERT_EQ(shown(), "This is your character");
    expectLit(gm->kibbos.at(0)->gameObject());
    // expectLit has already stepped the script on by its own frames, so less than the two seconds
    // used in the script test is enough to reach the magnet text.
    StepSeconds(1.5);
    ASSERT_EQ(shown(), "This is magnet");
    ASSERT_TRUE(tutorial().target);
    expectLit(*tutorial().target);

    StepSeconds(2.0);
    TapElectroMagnet(*ElectroMagnets().at(0));
    StepSeconds(1.2);
    TapElectroMagnet(*ElectroMagnets().at(0));
    Step();
    EXPECT_FALSE(tutorial().dimmer->gameObject().activeSelf());
    EXPECT_FALSE(spot->open());
}

TEST_F(TutorialTest, TargetsMapFromTheViewToTheUiRootsCentre) {
    zv::Camera* camera = zv::Camera::main();
    // The expected positions are in the UI root's units, which need not equal pixels, so the
    // corners come from its rect and not from the screen size.
    glm::vec2 size = ui->canvasRT->rect().size();
    zv::GameObject* marker = scene().CreateGameObject("Marker");
    tutorial().target = marker;
    struct Case {
        glm::vec2 pixel;
        glm::vec2 expected;
    };
    glm::vec2 screen(static_cast<float>(zv::Screen::width), static_cast<float>(zv::Screen::height));
    for (const Case& c : {Case{screen * 0.5f, glm::vec2(0.0f)}, Case{screen, size * 0.5f},
                          Case{glm::vec2(0.0f), -size * 0.5f}}) {
        zv::Ray ray = camera->ScreenPointToRay(c.pixel);
        // A point on the ray through a pixel projects back to that pixel, so the marker's place in
        // the view is known exactly. The view's centre must map to (0, 0), its top right corner to
        // half the root's size and its bottom left to minus half.
        marker->transform().SetPosition(ray.origin + ray.direction * 10.0f);
        glm::vec2 at = tutorial().TargetItem(true);
        EXPECT_NEAR(at.x, c.expected.x, 1.0f);
        EXPECT_NEAR(at.y, c.expected.y, 1.0f);
        // TargetItem also moves the element to the position it returns, so both results are
        // checked.
        EXPECT_EQ(tutorial().element->anchoredPosition, at);
    }
}

}  // namespace
}  // namespace zvtest
