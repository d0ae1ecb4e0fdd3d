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
#include "game/screens/UIGameplay.h"
#include "game/screens/UISection.h"
#include "game/screens/UITutorial.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

using game::UISTATE;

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
    for (const Case& c : {Case{60.0f, "60s"}, Case{59.6f, "60s"}, Case{59.5f, "60s"}, Case{59.4f, "59s"},
                          Case{0.5f, "1s"}, Case{0.4f, "0s"}})
        EXPECT_EQ(game::UIGameplay::TimeText(c.seconds), c.text) << c.seconds;

    EXPECT_TRUE(hud().timerGO->activeSelf()) << "shown from level 2 on";
    EXPECT_EQ(hud().text_Time->text, game::UIGameplay::TimeText(ui->timer));
    // On and off again: the clock starts, the characters stay put.
    TapElectroMagnet(*ElectroMagnets().at(0));
    TapElectroMagnet(*ElectroMagnets().at(0));
    ASSERT_TRUE(gm->startTimer) << "the first touch starts the countdown";
    // Close to the warning: it fires once when the time falls to 10 s.
    hud().timer = 10.2f;
    auto* sound = game::SoundManager::Instance();
    StepSeconds(0.1);
    EXPECT_FALSE(hud().timer_anim->IsPlaying("AlmostOver"));
    StepSeconds(0.2);
    EXPECT_TRUE(hud().timer_anim->IsPlaying("AlmostOver"));
    EXPECT_TRUE(sound->audioSourceTimer->isPlaying()) << "the tick runs";
    EXPECT_FALSE(hud().boolTimer) << "disarmed once fired";
    // Running out loses the level on time.
    StepSeconds(10.5);
    EXPECT_TRUE(ui->isLose);
    EXPECT_FALSE(gm->isBomb);
    EXPECT_EQ(ui->currState, UISTATE::LOSE);
    EXPECT_FALSE(sound->audioSourceTimer->isPlaying()) << "the lose screen stops the tick";
}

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
    StepSeconds(game::UIGameplay::SHUTDOWN_LOSE_SECONDS - 0.2);
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    StepSeconds(0.3);
    EXPECT_EQ(ui->currState, UISTATE::LOSE);
}

TEST_F(GameplayScreenTest, ARetryWithinTheTwoSecondsIsNotLostByTheOldAttemptsCheck) {
    hud().Shutdown();
    StepSeconds(1.1);
    hud().Shutdown();
    ASSERT_EQ(hud().limitShutdown, 0);
    ASSERT_TRUE(TapButton(hud().retry.Get()));
    StepSeconds(3.0);
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(hud().limitShutdown, 2);
}

TEST_F(GameplayScreenTest, SectionBarFillsFromTheGiftCounterPanelByPanel) {
    // Back to the menu and in again with two wins since the last box.
    ui->SetGiftCounter(2);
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
    PressTheCourse();
    StepSeconds(2.0);
    EXPECT_EQ(shown(), "This is magnet") << "a second press does not restart the script";
    EXPECT_EQ(tutorial().dimmer->anchoredPosition, glm::vec2(0.0f, 120.0f));
    // The hand moves to an electromagnet's magnet, not the character's own.
    ASSERT_TRUE(tutorial().target);
    auto* magnet = tutorial().target->GetComponent<game::Magnet>();
    ASSERT_NE(magnet, nullptr);
    EXPECT_EQ(magnet->MagneticPole, game::Pole::South);
    StepSeconds(2.0);
    EXPECT_EQ(shown(), "Now, Press the magnet");
    EXPECT_FALSE(tutorial().raycast->gameObject().activeSelf());

    TapElectroMagnet(*ElectroMagnets().at(0));
    StepSeconds(0.8);
    EXPECT_EQ(shown(), "Now, Press the magnet");
    StepSeconds(0.3);
    EXPECT_EQ(shown(), "Don't Forget release it");
    TapElectroMagnet(*ElectroMagnets().at(0));
    EXPECT_FALSE(tutorial().hand->gameObject().activeSelf());
    EXPECT_FALSE(tutorial().dimmer->gameObject().activeSelf());
}

TEST_F(TutorialTest, TargetsMapFromTheViewToTheUiRootsCentre) {
    zv::Camera* camera = zv::Camera::main();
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
        marker->transform().SetPosition(ray.origin + ray.direction * 10.0f);
        glm::vec2 at = tutorial().TargetItem(true);
        EXPECT_NEAR(at.x, c.expected.x, 1.0f);
        EXPECT_NEAR(at.y, c.expected.y, 1.0f);
        EXPECT_EQ(tutorial().element->anchoredPosition, at);
    }
}

}  // namespace
}  // namespace zvtest
