// SPDX-License-Identifier: MIT
// The boot: every screen created once, in its order and place under the UI
// root, all inactive until the menu opens; the loading screen's label cycle
// and its exit.
#include "engine/resources/Template.h"
#include "engine/ui/Text.h"
#include "game/screens/LoadManager.h"
#include "game/screens/UILoading.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

class BootTest : public ScreenTest {};

std::vector<std::string> ChildNames(zv::GameObject& parent) {
    std::vector<std::string> names;
    for (zv::Transform* child : parent.transform().children())
        names.push_back(child->gameObject().name);
    return names;
}

TEST_F(BootTest, ScreensAreCreatedInOrderAndStayInactiveUntilTheMenuOpens) {
    // During the boot the state stays LOADING and everything loaded is inactive.
    bool sawAllLoaded = false;
    for (int i = 0; i < 300 && ui->currState == game::UISTATE::LOADING; ++i) {
        if (ui->UIRaycast) {
            sawAllLoaded = true;
            for (zv::Transform* child : ui->canvas->transform().children()) {
                if (&child->gameObject() != ui->UILoading.Get()) {
                    EXPECT_FALSE(child->gameObject().activeSelf()) << child->gameObject().name;
                }
            }
        }
        Step();
    }
    EXPECT_TRUE(sawAllLoaded) << "the last screen exists before the menu opens";
    ASSERT_EQ(ui->currState, game::UISTATE::MAINMENU);
    EXPECT_EQ(ChildNames(*ui->canvas),
              (std::vector<std::string>{"UIMainMenu", "UILoading", "UITutorial", "UIGameplay", "UIPause",
                                        "UIWin", "UILose", "UIReward", "UIShop", "UICoin", "UILeave",
                                        "UISetting", "UIFade", "UIRaycast"}));
    // Every screen's controlling component was taken.
    EXPECT_TRUE(ui->uiMainMenu && ui->uiTutorial && ui->uiGameplay && ui->uiPause && ui->uiWin &&
                ui->uiLose && ui->uiReward && ui->uiShop && ui->uiCoin && ui->uiLeaveConfirm &&
                ui->uiSetting && ui->uiFade);

    WaitForMenu();
    EXPECT_FALSE(ui->UILoading) << "the loading screen is destroyed after its exit";
    for (zv::Transform* child : ui->canvas->transform().children()) {
        zv::GameObject& screen = child->gameObject();
        bool shown = &screen == ui->UIMainMenu.Get() || &screen == ui->UICoin.Get();
        EXPECT_EQ(screen.activeSelf(), shown) << screen.name;
    }
    EXPECT_EQ(ui->uiGameplay->section.size(), 4u) << "the bar is built by the gameplay screen's Init";
    EXPECT_FALSE(services->Of("ShowBanner").empty());
    EXPECT_FALSE(services->Of("ShowCPVideo").empty()) << "the menu shows the cross-promotion video";
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(BootTest, TheSavedLevelLoadsBehindTheMenuWithoutTheBootWaitingForIt) {
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::MAINMENU; }, 300));
    // One physics step after the load began: the stage cannot have been read and wired yet.
    EXPECT_TRUE(gm->isLoading());
    ASSERT_TRUE(StepUntil([this] { return !gm->isLoading(); }, 300));
    EXPECT_TRUE(log->Contains("LoadStage:  1"));
    EXPECT_FALSE(gm->kibbos.empty());
}

// The loading screen alone, so its label runs for longer than a boot takes.
class LoadingLabelTest : public EngineTest {};

TEST_F(LoadingLabelTest, LabelCyclesEveryHalfSecondAfterKeepingItsAuthoredText) {
    zv::Ref<zv::GameObject> loading = zv::Instantiate("Prefabs/UI/UILoading");
    ASSERT_TRUE(loading);
    auto* screen = loading->GetComponent<game::UILoading>();
    ASSERT_TRUE(screen && screen->text_Loading);
    std::string authored = screen->text_Loading->text;
    Step();
    struct Sample {
        double at;
        std::string text;
    };
    // Sampled a little after each change.
    for (const Sample& s :
         {Sample{0.4, authored}, Sample{0.6, "Loading"}, Sample{1.1, "Loading."}, Sample{1.6, "Loading.."},
          Sample{2.1, "Loading..."}, Sample{2.6, "Loading"}, Sample{3.1, "Loading."}}) {
        while (zv::Time::time < s.at)
            Step();
        EXPECT_EQ(screen->text_Loading->text, s.text) << "at " << s.at << " s";
    }
    screen->StartAnimationExit();
    StepSeconds(1.0);
    EXPECT_FALSE(loading) << "the end of the exit destroys the loading screen";
}

}  // namespace
}  // namespace zvtest

namespace zvtest {
namespace {

TEST_F(BootTest, ABrokenScreenTemplateIsLoggedAndTheGameStillOpensItsMenu) {
    // The pause screen's template is damaged before the boot reads it.
    UseStageFiles({}, {{"Prefabs/UI/UIPause", "{ \"name\": "}});
    WaitForMenu();
    EXPECT_FALSE(ui->UIPause);
    ASSERT_FALSE(ErrorLines().empty());
    EXPECT_TRUE(log->Contains("Prefabs/UI/UIPause"));
    EXPECT_TRUE(ui->UIRaycast && ui->UIFade) << "the screens after it are still made";
    // Pausing still freezes and resumes play; there is just nothing to show.
    EnterGameplay();
    ASSERT_TRUE(TapButton(ui->uiGameplay->pause.Get()));
    StepSeconds(0.6);
    EXPECT_EQ(ui->currState, game::UISTATE::PAUSE);
    PressBack();
    StepSeconds(0.6);
    EXPECT_EQ(ui->currState, game::UISTATE::GAMEPLAY);
    EXPECT_EQ(zv::Time::timeScale, 1.0f);
}

}  // namespace
}  // namespace zvtest
