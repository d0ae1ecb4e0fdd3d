// SPDX-License-Identifier: MIT
// A whole session the way a player has it, by taps and the back key alone:
// boot, menu, the first level won, the win screen, the next level lost on
// time, a retry, a pause, home, the settings, and leaving the game.
#include "game/rewards/UIWin.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILeaveConfirm.h"
#include "game/screens/UILose.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIPause.h"
#include "game/screens/UISetting.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

using game::UISTATE;

class PlayThroughScreensTest : public ScreenTest {};

TEST_F(PlayThroughScreensTest, BootPlayWinLoseRetryPauseHomeSettingsAndQuit) {
    WaitForMenu();
    EnterGameplay();
    ASSERT_EQ(ui->Level(), 1);
    EXPECT_TRUE(ui->UITutorial->activeSelf());
    WinByTaps(1);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 90));
    WaitUntilSettled();
    EXPECT_TRUE(ui->UIWin->activeSelf());
    EXPECT_EQ(ui->Level(), 2);

    // The plain claim pays and the next level comes in through the fade.
    int coins = ui->Coins();
    int earned = ui->tempCoins;
    ASSERT_TRUE(TapButton(ui->uiWin->next.Get()));
    // The coins fly to the counter first, then the fade brings the next level.
    ASSERT_TRUE(StepUntil([this] { return ui->isFading(); }, 300));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(ui->Coins(), coins + earned);
    EXPECT_TRUE(log->Contains("LoadStage:  2"));
    EXPECT_FALSE(ui->UITutorial->activeSelf());

    // Switching a magnet on and off starts the clock; then time runs out.
    game::ElectroMagnet& electro = *ElectroMagnets().at(0);
    TapElectroMagnet(electro);
    TapElectroMagnet(electro);
    ASSERT_TRUE(gm->startTimer);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 30 * 130));
    WaitUntilSettled();
    EXPECT_EQ(ui->Level(), 2);

    ASSERT_TRUE(TapButton(ui->uiLose->retryAfterAds.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::GAMEPLAY);

    ASSERT_TRUE(TapButton(ui->uiGameplay->pause.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::PAUSE);
    ASSERT_TRUE(TapButton(ui->uiPause->home.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::MAINMENU);
    EXPECT_EQ(ui->uiMainMenu->text_Level->text, "Level 2");

    ASSERT_TRUE(TapButton(ui->uiMainMenu->settings.Get()));
    WaitUntilSettled();
    ASSERT_TRUE(TapButton(ui->uiSetting->confirm.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::MAINMENU);

    PressBack();
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::LEAVECONFIRM);
    ASSERT_TRUE(TapButton(ui->uiLeaveConfirm->yes.Get()));
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_TRUE(ErrorLines().empty()) << (ErrorLines().empty() ? "" : ErrorLines().front());
}

// The fourth win of a cycle, on level 4, after the first attempt ran out of
// time, took the extra time, ran out again and was retried: the mystery box
// offers the coin of the winning attempt, as on a clean run.
class FourthLevelScreensTest : public ScreenTest {
protected:
    FourthLevelScreensTest() { savedLevel = 4; }
};

TEST_F(FourthLevelScreensTest, MysteryBoxAfterTwoTimeOutsAndARetryOffersTheWinningAttemptsCoins) {
    WaitForMenu();
    ui->SetGiftCounter(3);
    services->videoReady = true;
    EnterGameplay();
    ASSERT_EQ(ui->Level(), 4);
    auto shown = [](const zv::Ref<zv::Button>& b) { return b && b->gameObject().activeInHierarchy(); };

    // The pull of the top electromagnet alone leaves the character against the block.
    game::ElectroMagnet& top = *ElectroMagnets().at(0);
    TapElectroMagnet(top);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 30 * 50)) << "the time runs out";
    WaitUntilSettled();
    ASSERT_TRUE(shown(ui->uiLose->extraTime));
    ASSERT_TRUE(TapButton(ui->uiLose->extraTime.Get()));
    ASSERT_TRUE(services->Earn());
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::GAMEPLAY);

    // Switching it off restarts the 15 s, which run out too.
    TapElectroMagnet(top);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::LOSE; }, 30 * 20))
        << "the time runs out again";
    WaitUntilSettled();
    ASSERT_FALSE(shown(ui->uiLose->extraTime));
    ASSERT_TRUE(TapButton(ui->uiLose->retryAfterAds.Get()));
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, UISTATE::GAMEPLAY);

    // The stored way picks up one coin and wins.
    WinByTaps(4);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == UISTATE::WIN; }, 90));
    WaitUntilSettled();
    game::UIReward& box = *ui->uiReward;
    ASSERT_TRUE(box.gameObject().activeInHierarchy()) << "the fourth win opens the mystery box";
    EXPECT_EQ(box.text_Claim->text, "Claim \n110 Coins");
    EXPECT_EQ(box.text_Claim1X->text, "Claim: 10 Coins");

    int coins = ui->Coins();
    ASSERT_TRUE(TapButton(box.claimAds.Get()));
    auto clicks = services->Of("App", "ClickClaimReward");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].value, game::EventValue(10));
    ASSERT_TRUE(services->Earn());
    ASSERT_TRUE(StepUntil([this] { return ui->isFading(); }, 300)) << "the box pays and moves on";
    WaitUntilSettled();
    EXPECT_EQ(ui->Coins(), coins + 110);
    EXPECT_EQ(ui->Level(), 5);
}

}  // namespace
}  // namespace zvtest
