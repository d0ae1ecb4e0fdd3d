// SPDX-License-Identifier: MIT
// The screen state machine as a player drives it: every move of the state
// table with its wait (in real time while the game is frozen), the entry
// actions, the win and lose paths, the back key and the application going
// to the background.
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"
#include "game/data/SoundManager.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIShop.h"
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

// Played from level 2: level 1's tutorial takes the first press.
class StateMachineTest : public ScreenTest {
protected:
    // The level has to be set before SetUp, because the fixture puts it in the record the program
    // starts from.
    StateMachineTest() { savedLevel = 2; }
    void SetUp() override {
        // The base SetUp comes first, as the wait needs a running program. Afterwards a test can
        // count on an open menu with no loading screen in front of it.
        ScreenTest::SetUp();
        WaitForMenu();
    }
};

// Declared ahead because the two types need each other: the functions in Move take a
// StateTableTest, and StateTableTest takes Move as its parameter type.
class StateTableTest;

// One move of the state table: how the player gets to `from`, what they do,
// and how long the state machine waits before it enters `to`.
struct Move {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Must leave the machine in `from` when it returns, which the test asserts before it acts. A
    // step with a wait of its own therefore has to be followed by Settle.
    std::function<void(StateTableTest&)> reach;
    // The one input under test. The wait is measured from its return, so it must not step through
    // the transition itself.
    std::function<void(StateTableTest&)> act;
    UISTATE from;
    UISTATE to;
    // 0: immediate.
    float wait;
    // The game is frozen (time scale 0) while the transition waits.
    bool frozen;
};

// The table's lambdas are not members of the fixture and cannot call its protected helpers, hence
// the public part.
class StateTableTest : public StateMachineTest, public ::testing::WithParamInterface<Move> {
public:
    // Public wrappers for the table's lambdas.
    bool Tap(zv::Button* b) { return TapButton(b); }
    void Back() { PressBack(); }
    void Play() { EnterGameplay(); }
    void Settle() { WaitUntilSettled(); }
    game::UIManager& manager() { return *ui; }
};

// For moves that start on the menu, where SetUp has already brought the program.
void Nothing(StateTableTest&) {}

// The same pair of states can appear twice with different waits: the leave dialog closes at once
// by its No button but after 0.3 s by the back key. Rows that reach `from` through the settings or
// the leave dialog need no Settle, since those open with a wait of 0.
const Move MOVES[] = {
    {"PlayToGameplay", Nothing, [](StateTableTest& t) { t.Tap(t.manager().uiMainMenu->play.Get()); },
     UISTATE::MAINMENU, UISTATE::GAMEPLAY, 0.5f, false},
    {"SkinToShop", Nothing, [](StateTableTest& t) { t.Tap(t.manager().uiMainMenu->skin.Get()); },
     UISTATE::MAINMENU, UISTATE::SHOP, 0.5f, false},
    {"SettingsOverTheMenu", Nothing, [](StateTableTest& t) { t.Tap(t.manager().uiMainMenu->settings.Get()); },
     UISTATE::MAINMENU, UISTATE::SETTING, 0.0f, false},
    {"BackKeyOnTheMenuAsksToLeave", Nothing, [](StateTableTest& t) { t.Back(); }, UISTATE::MAINMENU,
     UISTATE::LEAVECONFIRM, 0.0f, false},
    {"NoStays", [](StateTableTest& t) { t.Back(); },
     [](StateTableTest& t) { t.Tap(t.manager().uiLeaveConfirm->no.Get()); }, UISTATE::LEAVECONFIRM,
     UISTATE::MAINMENU, 0.0f, false},
    {"BackKeyClosesTheLeaveDialog", [](StateTableTest& t) { t.Back(); }, [](StateTableTest& t) { t.Back(); },
     UISTATE::LEAVECONFIRM, UISTATE::MAINMENU, 0.3f, false},
    {"ConfirmClosesTheSettings", [](StateTableTest& t) { t.Tap(t.manager().uiMainMenu->settings.Get()); },
     [](StateTableTest& t) { t.Tap(t.manager().uiSetting->confirm.Get()); }, UISTATE::SETTING,
     UISTATE::MAINMENU, 0.3f, false},
    {"BackKeyClosesTheSettings", [](StateTableTest& t) { t.Tap(t.manager().uiMainMenu->settings.Get()); },
     [](StateTableTest& t) { t.Back(); }, UISTATE::SETTING, UISTATE::MAINMENU, 0.5f, false},
    {"ShopBack",
     [](StateTableTest& t) {
         // The tap only starts the 0.5 s move to the shop. Without the Settle after it the state
         // would still be MAINMENU and the check of `from` would fail.
         t.Tap(t.manager().uiMainMenu->skin.Get());
         t.Settle();
     },
     [](StateTableTest& t) { t.Tap(t.manager().uiShop->back.Get()); }, UISTATE::SHOP, UISTATE::MAINMENU, 0.5f,
     false},
    {"BackKeyLeavesTheShop",
     [](StateTableTest& t) {
         t.Tap(t.manager().uiMainMenu->skin.Get());
         t.Settle();
     },
     [](StateTableTest& t) { t.Back(); }, UISTATE::SHOP, UISTATE::MAINMENU, 0.5f, false},
    {"PauseButtonFreezesThenPauses", [](StateTableTest& t) { t.Play(); },
     [](StateTableTest& t) { t.Tap(t.manager().uiGameplay->pause.Get()); }, UISTATE::GAMEPLAY, UISTATE::PAUSE,
     0.5f, true},
    {"BackKeyInPlayPauses", [](StateTableTest& t) { t.Play(); }, [](StateTableTest& t) { t.Back(); },
     UISTATE::GAMEPLAY, UISTATE::PAUSE, 0.5f, true},
    {"ResumeReturnsToPlay",
     [](StateTableTest& t) {
         t.Play();
         t.Tap(t.manager().uiGameplay->pause.Get());
         // Pausing takes 0.5 s, so the resume button is tapped only once PAUSE has been entered.
         t.Settle();
     },
     [](StateTableTest& t) { t.Tap(t.manager().uiPause->resume.Get()); }, UISTATE::PAUSE, UISTATE::GAMEPLAY,
     0.5f, false},
    {"BackKeyInPauseResumes",
     [](StateTableTest& t) {
         t.Play();
         t.Tap(t.manager().uiGameplay->pause.Get());
         t.Settle();
     },
     [](StateTableTest& t) { t.Back(); }, UISTATE::PAUSE, UISTATE::GAMEPLAY, 0.5f, false},
};

TEST_P(StateTableTest, MovesAfterItsWait) {
    const Move& move = GetParam();
    move.reach(*this);
    ASSERT_EQ(ui->currState, move.from);
    move.act(*this);
    // Checked straight after the input, before the wait is stepped through. With the time scale at
    // 0 a wait counted in game time would never end, so the later check of `to` also proves that
    // it runs in real time.
    if (move.frozen) {
        EXPECT_EQ(zv::Time::timeScale, 0.0f) << "the game is frozen before the transition starts";
    }
    if (move.wait > 0.0f) {
        EXPECT_EQ(ui->currState, move.from) << "the move waits for the leaving screen";
        EXPECT_TRUE(ui->UIRaycast->activeSelf()) << "the blocker is up while it waits";
        // Brackets the wait from both sides. For 0.5 s the state must still be `from` after 0.35 s
        // and must be `to` after 0.60 s; for 0.3 s the marks are 0.15 s and 0.40 s.
        StepSeconds(move.wait - 0.15);
        EXPECT_EQ(ui->currState, move.from);
        StepSeconds(0.25);
    }
    // With a wait of 0 nothing has been stepped since the input, so the state must have changed by
    // the time `act` returned.
    EXPECT_EQ(ui->currState, move.to);
    EXPECT_FALSE(ui->UIRaycast->activeSelf());
    // Checked again after everything has come to rest, so that a late second transition out of
    // `to` would be noticed.
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, move.to);
    EXPECT_TRUE(ErrorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(StateTable, StateTableTest, ::testing::ValuesIn(MOVES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateMachineTest, SettingsOpenOverTheMenuAndClosingThemReentersIt) {
    ASSERT_TRUE(TapButton(ui->uiMainMenu->settings.Get()));
    EXPECT_TRUE(ui->UISetting->activeSelf());
    EXPECT_TRUE(ui->UIMainMenu->activeSelf()) << "the menu stays visible beneath";
    // Changed behind the visible menu, whose label is not expected to follow by itself. Only the
    // entry actions that run when the settings close can bring it to "Level 3".
    ui->userData.level = 3;
    ASSERT_TRUE(TapButton(ui->uiSetting->confirm.Get()));
    // Outlasts the 0.3 s that closing by the confirm button takes.
    StepSeconds(0.4);
    EXPECT_EQ(ui->currState, UISTATE::MAINMENU);
    EXPECT_EQ(ui->uiMainMenu->text_Level->text, "Level 3") << "re-entering the menu resets its label";
    // Either form will do, because the animation may still be playing or may already have finished
    // and be resting in its state.
    EXPECT_TRUE(ui->uiCoin->anim->IsPlaying("Enter") || ui->uiCoin->anim->currentState() == "Enter");
}

TEST_F(StateMachineTest, EntryActionsStillSeeThePreviousState) {
    EnterGameplay();
    // Spends one of the attempt's two uses. The 1 that remains tells a kept count from a reset
    // one, which would read 2.
    ui->uiGameplay->Shutdown();
    ASSERT_EQ(ui->uiGameplay->limitShutdown, 1);
    // A return from pause keeps the uses left: the reset saw PAUSE in currState.
    ASSERT_TRUE(TapButton(ui->uiGameplay->pause.Get()));
    WaitUntilSettled();
    ASSERT_TRUE(TapButton(ui->uiPause->resume.Get()));
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(ui->uiGameplay->limitShutdown, 1);
    EXPECT_EQ(zv::Time::timeScale, 1.0f);
    EXPECT_TRUE(gm->startTimer) << "the countdown runs on after a pause";
    // A retry is a new attempt.
    ASSERT_TRUE(TapButton(ui->uiGameplay->retry.Get()));
    // The retry goes from GAMEPLAY to GAMEPLAY, so the previous state is not PAUSE and the count
    // goes back to 2.
    WaitUntilSettled();
    EXPECT_EQ(ui->uiGameplay->limitShutdown, 2);
    EXPECT_EQ(ui->uiGameplay->text_Shutdown->text, "X2");
    EXPECT_FALSE(gm->startTimer) << "a new attempt waits for the first touch";
}

TEST_F(StateMachineTest, EnteringPlayClearsTheAttemptsFlags) {
    EnterGameplay();
    // All the flags are set by hand to the opposite of what entry should leave, so each check
    // below can fail if its reset is dropped.
    ui->isWin = true;
    ui->isLose = true;
    ui->isCheckLose = true;
    ui->uiLose->isExtraTime = false;
    // Called directly, without a transition: the entry actions run inside the call, and the checks
    // need no frame in between. The state being left is GAMEPLAY, not LOSE, so the extra time is
    // re-armed as well.
    ui->SetUIState(UISTATE::GAMEPLAY);
    EXPECT_FALSE(ui->isWin || ui->isLose || ui->isCheckLose);
    EXPECT_TRUE(ui->uiLose->isExtraTime) << "re-armed on every entry but the one from the lose screen";
}

// One win, with the gift counter before and after it. The counter runs 0, 1, 2, 3 and the win made
// at 3 opens the reward screen and takes it back to 0.
struct WinCase {
    int giftBefore;
    bool reward;
    int giftAfter;
};

class WinTableTest : public StateMachineTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinTableTest, EveryFourthWinOpensTheRewardScreenAndTheLevelIsSavedOnEntry) {
    const WinCase& c = GetParam();
    EnterGameplay();
    ui->SetGiftCounter(c.giftBefore);
    ui->EndGame();
    EXPECT_TRUE(ui->isWin);
    EXPECT_FALSE(ui->uiGameplay->pause->interactable) << "no pause during the win's wait";
    // Stops 0.1 s short of the win's delay. The next step covers that remainder and the leaving
    // screen's exit, with 0.1 s to spare.
    StepSeconds(game::UIManager::WIN_DELAY - 0.1);
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    StepSeconds(0.1 + game::UIManager::SCREEN_EXIT_SECONDS + 0.1);
    // The state is WIN in both cases. The reward screen has no state of its own here, so only the
    // active objects tell the two apart.
    ASSERT_EQ(ui->currState, UISTATE::WIN);
    EXPECT_EQ(ui->UIReward->activeSelf(), c.reward);
    EXPECT_EQ(ui->UIWin->activeSelf(), !c.reward);
    EXPECT_EQ(ui->GiftCounter(), c.giftAfter);
    EXPECT_EQ(ui->Level(), 3);
    bool damaged = false;
    // Read back from the stored text and not from the manager's record in memory, which would show
    // level 3 even if nothing had been saved.
    game::UserData stored =
        game::UserData::FromJson(zv::PlayerPrefs::GetString(game::UserData::PREFS_KEY), damaged);
    EXPECT_EQ(stored.level, 3) << "saved before the player chooses anything";
    EXPECT_EQ(stored.giftCounter, c.giftAfter);
    EXPECT_EQ(services->Of("Progression", "Complete").size(), 1u);
    EXPECT_EQ(services->Of("App", "GameCompleted").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Wins, WinTableTest,
                         ::testing::Values(WinCase{0, false, 1}, WinCase{1, false, 2}, WinCase{2, false, 3},
                                           WinCase{3, true, 0}));

TEST_F(StateMachineTest, LoseGameAfterEndGameIsIgnoredAndEndGameAfterALossOnlyStopsTheCountdown) {
    EnterGameplay();
    ui->EndGame();
    ui->isLose = true;
    ui->LoseGame(false);
    EXPECT_FALSE(ui->isCheckLose) << "the win is recorded";
    EXPECT_TRUE(services->Of("Progression", "Fail").empty());

    // Entering play again clears the win recorded above, so the loss that follows is accepted.
    ui->SetUIState(UISTATE::GAMEPLAY);
    ui->isLose = true;
    ui->LoseGame(true);
    EXPECT_TRUE(ui->isCheckLose);
    EXPECT_TRUE(gm->isBomb);
    // A repeat within the same attempt, which must not send a second Fail event.
    ui->LoseGame(true);
    EXPECT_EQ(services->Of("Progression", "Fail").size(), 1u) << "one loss per attempt";
    // Started by hand so that EndGame has a running countdown to stop.
    gm->startTimer = true;
    ui->EndGame();
    EXPECT_FALSE(gm->startTimer);
    EXPECT_FALSE(ui->isWin);
    StepSeconds(1.0);
    EXPECT_EQ(ui->currState, UISTATE::LOSE);
}

TEST_F(StateMachineTest, BackKeyIsIgnoredWhileATransitionRuns) {
    auto* sound = game::SoundManager::Instance();
    ASSERT_TRUE(TapButton(ui->uiMainMenu->skin.Get()));
    // Emptied after the tap, which may have played a sound of its own. A clip found here later
    // could only come from the back key.
    sound->audioSourceSFX->clip = nullptr;
    PressBack();
    EXPECT_EQ(sound->audioSourceSFX->clip, nullptr) << "not even its sound";
    StepSeconds(0.6);
    EXPECT_EQ(ui->currState, UISTATE::SHOP) << "not the leave dialog";
}

TEST_F(StateMachineTest, GoingToTheBackgroundDuringPlayOpensThePauseScreenAtOnce) {
    EnterGameplay();
    engine->SendApplicationPause(true);
    EXPECT_EQ(ui->currState, UISTATE::PAUSE);
    // Unlike the pause button, this path neither waits nor leaves the time scale at 0.
    EXPECT_EQ(zv::Time::timeScale, 1.0f);
    EXPECT_TRUE(ui->UIGameplay->activeSelf()) << "the gameplay screen stays under the pause screen";
    EXPECT_FALSE(gm->isGameplay);
    engine->SendApplicationPause(false);
    EXPECT_EQ(ui->currState, UISTATE::PAUSE) << "coming back changes nothing";
}

TEST_F(StateMachineTest, HomeAfterABackgroundPauseLeavesNoGameplayScreenOverTheMenu) {
    EnterGameplay();
    engine->SendApplicationPause(true);
    ASSERT_TRUE(TapButton(ui->uiPause->home.Get()));
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::MAINMENU);
    // The gameplay screen was left active beneath the pause screen, so going home has to hide it
    // as well as the pause screen.
    EXPECT_FALSE(ui->UIGameplay->activeSelf());
    EXPECT_EQ(zv::Time::timeScale, 1.0f);
    EXPECT_EQ(services->Of("Progression", "Start").size(), 2u) << "Play, and the reload behind the menu";
}

TEST_F(StateMachineTest, BackKeyOnTheLoseScreenRetriesWithoutTurningABombLossIntoAWin) {
    EnterGameplay();
    // Every character has arrived, and a bomb too.
    ui->kibboWinCounter = ui->kibboLength;
    // Set before LoseGame, as in the other tests that lose by hand.
    ui->isLose = true;
    ui->LoseGame(true);
    StepSeconds(0.6);
    ASSERT_EQ(ui->currState, UISTATE::LOSE);
    PressBack();
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_FALSE(ui->isWin);
    // Longer than the win's delay and the screen's exit, so a win wrongly queued by the retry
    // would have shown by now.
    StepSeconds(game::UIManager::WIN_DELAY + 0.6);
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY) << "the retry is played, not won";
    EXPECT_EQ(ui->Level(), 2);
}

TEST_F(StateMachineTest, BackKeyOnAWinScreenWhosePayoutHasBegunIsIgnored) {
    EnterGameplay();
    ui->EndGame();
    StepSeconds(game::UIManager::WIN_DELAY + game::UIManager::SCREEN_EXIT_SECONDS + 0.1);
    ASSERT_EQ(ui->currState, UISTATE::WIN);
    // A choice locks the buttons while the coins are on their way.
    ui->uiWin->next->interactable = false;
    ui->uiWin->claim2X->interactable = false;
    PressBack();
    StepSeconds(0.5);
    EXPECT_EQ(ui->currState, UISTATE::WIN);
    EXPECT_FALSE(ui->isFading());
    // Before a choice the back key moves on to the next level, unpaid.
    ui->uiWin->next->interactable = true;
    // Taken before the key press, so that equality afterwards shows nothing was paid. The claim
    // button is still locked at this point, and the back key works all the same.
    int coins = ui->Coins();
    PressBack();
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(ui->Coins(), coins);
    EXPECT_TRUE(log->Contains("LoadStage:  3"));
}

TEST_F(StateMachineTest, AFadeAskedForDuringAFadeIsIgnoredAndTheFadeTakesEveryPress) {
    EnterGameplay();
    // Entering play has loaded a stage already, so the test compares against this count instead of
    // expecting exactly 1.
    int loads = log->Count("LoadStage:");
    ui->FadeTransition(UISTATE::GAMEPLAY);
    ui->FadeTransition(UISTATE::GAMEPLAY);
    Step(2);
    ASSERT_TRUE(ui->isFading());
    // The lookup at the pause button's centre goes through the input system, as a press would. It
    // finds no button although the pause button is still there underneath.
    zv::Rect r = ui->uiGameplay->pause->gameObject().GetComponent<zv::RectTransform>()->GetWorldRect();
    EXPECT_EQ(scene().GetSystem<zv::UIInputSystem>().ButtonAt((r.min + r.max) * 0.5f), nullptr)
        << "the fade covers the pause button";
    PressBack();
    EXPECT_NE(ui->currState, UISTATE::PAUSE);
    WaitUntilSettled();
    EXPECT_EQ(log->Count("LoadStage:"), loads + 1) << "one reload";
    EXPECT_FALSE(ui->UIFade->activeSelf());
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
}

TEST_F(StateMachineTest, AStageThatFailsToLoadStillEndsTheFade) {
    // The text is not valid JSON, so loading stage 9 fails.
    UseStageFiles({{9, "{ not a stage"}});
    ui->SetLevel(9);
    int starts = static_cast<int>(services->Of("Progression", "Start").size());
    ui->FadeTransition(UISTATE::GAMEPLAY);
    // A fixed time instead of WaitUntilSettled, so that a fade that never ended would fail the
    // checks below and not the waiting helper.
    StepSeconds(3.0);
    EXPECT_FALSE(ui->isFading());
    EXPECT_FALSE(ui->UIFade->activeSelf()) << "the game never stays under the fade";
    EXPECT_EQ(static_cast<int>(services->Of("Progression", "Start").size()), starts) << "no Start event";
    EXPECT_FALSE(ErrorLines().empty()) << "the failure is logged";
}

// Which ways out of an attempt ask for an interstitial: leaving the lose
// screen for the next attempt does, unless the level is the tutorial's or
// the player has just watched a rewarded video there; a retry from play
// never does.
struct InterstitialCase {
    const char* name;
    int level;
    // "retry" (the lose screen's plain retry), "rewarded" (its bomb-free
    // retry, watched), "replay" (the gameplay screen's retry button).
    const char* exit;
    // Counted over the whole test, so entering play and loading the level must ask for none
    // either.
    int requests;
};

class InterstitialAskTest : public StateMachineTest,
                            public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialAskTest, AsksOnlyBetweenLevels) {
    const InterstitialCase& c = GetParam();
    EnterGameplay();
    PlayLevel(c.level);
    std::string exit = c.exit;
    if (exit == "replay") {
        ASSERT_TRUE(TapButton(ui->uiGameplay->retry.Get()));
    } else {
        // Lost to a bomb, the lose screen offers the bomb-free retry.
        services->videoReady = exit == "rewarded";
        // Lost by hand. LoseGame's argument is true for a bomb, which only the rewarded case needs
        // in order to be offered the bomb-free retry.
        ui->isLose = true;
        ui->LoseGame(exit == "rewarded");
        WaitUntilSettled();
        ASSERT_EQ(ui->currState, UISTATE::LOSE);
        if (exit == "rewarded") {
            ASSERT_TRUE(TapButton(ui->uiLose->noBomb.Get()));
            // The tap only asks for the video. Earn then plays the part of the service reporting
            // it watched, and the retry follows from that.
            ASSERT_TRUE(services->Earn());
        } else {
            // The lose screen has two plain ways to retry. The "no thanks" button is used if it is
            // showing, otherwise the other one.
            zv::Button* plain = ui->uiLose->noThanks && ui->uiLose->noThanks->gameObject().activeInHierarchy()
                                    ? ui->uiLose->noThanks.Get()
                                    : ui->uiLose->retryAfterAds.Get();
            ASSERT_TRUE(TapButton(plain));
        }
    }
    WaitUntilSettled();
    EXPECT_EQ(ui->currState, UISTATE::GAMEPLAY);
    EXPECT_EQ(services->Of("ShowInterstitial").size(), static_cast<size_t>(c.requests));
}

// Each case with 0 requests differs from the first in one respect: the tutorial's level, a watched
// video, or leaving from play instead of from the lose screen.
INSTANTIATE_TEST_SUITE_P(Exits, InterstitialAskTest,
                         ::testing::Values(InterstitialCase{"PlainRetryAfterALoss", 3, "retry", 1},
                                           InterstitialCase{"TutorialLevelLost", 1, "retry", 0},
                                           InterstitialCase{"RewardedRetryWatched", 3, "rewarded", 0},
                                           InterstitialCase{"RetryDuringPlay", 3, "replay", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zvtest
