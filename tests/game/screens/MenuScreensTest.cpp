// SPDX-License-Identifier: MIT
// The small menu screens: the settings' switches (sound muting every source
// while loops keep running, vibration, both kept across a restart), the
// leave dialog quitting the program, and the coin counter.
#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/core/Paths.h"
#include "engine/ui/Text.h"
#include "game/screens/GameEvents.h"
#include "game/screens/UICoin.h"
#include "game/screens/UILeaveConfirm.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UISetting.h"
#include "tests/game/screens/ScreenTest.h"

namespace zvtest {
namespace {

using game::UISTATE;

// Drives the menu screens as a player would: each test boots to the settled menu, taps buttons or
// presses back, then reads the outcome from the user data, the sound sources, the animator states,
// the displayed text and the recorded service events. The engine, ui, services and vibrator come
// from the base fixture and are shared by the helpers. A restart replaces the engine and points ui
// and services at the new scene, so pointers taken earlier must not be used after it.
class MenuScreensTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WaitForMenu();
    }
    void OpenSettings() {
        ASSERT_TRUE(TapButton(ui->uiMainMenu->settings.Get()));
        // Gives the screen time to come in before a test taps its switches.
        StepSeconds(0.4);
    }
    // The program started again over the same saves.
    void Restart() {
        std::string assets = zv::Paths::AssetsFolder();
        // Destroyed explicitly first: assigning the new engine directly would construct it while
        // the old one still lived.
        engine.reset();
        zv::EngineOptions options;
        options.dataDir = dataDir.string();
        options.assetsDir = assets;
        engine = std::make_unique<zv::Engine>(options);
        // Also renews gm, ui and services. With savedLevel above 0 it would first save a fresh
        // UserData, so this fixture leaves that unset.
        BuildScene();
        WaitForMenu();
    }
    // All three sources must match, so a mix, say two muted and one not, fails for true and for
    // false alike.
    static bool AllMuted(game::SoundManager& s, bool muted) {
        return s.audioSourceSFX->mute == muted && s.audioSourceBGM->mute == muted &&
               s.audioSourceTimer->mute == muted;
    }
};

TEST_F(MenuScreensTest, SoundSwitchMutesEverySourceAndLoopsRunOnSilently) {
    auto* sound = game::SoundManager::Instance();
    sound->PlayBGM(game::BGM::MAGNETLOOP);
    ASSERT_TRUE(sound->audioSourceBGM->isPlaying());
    OpenSettings();
    EXPECT_TRUE(ui->uiSetting->anim_Sound->currentState() == "YesButton");

    ASSERT_TRUE(TapButton(ui->uiSetting->sound.Get()));
    EXPECT_FALSE(ui->userData.sound);
    EXPECT_TRUE(AllMuted(*sound, true));
    EXPECT_TRUE(sound->audioSourceBGM->isPlaying()) << "the hum keeps its place, silently";
    EXPECT_EQ(ui->uiSetting->anim_Sound->currentState(), "NoButton");
    // Read before the second tap, so the one event expected is the switch-off.
    auto events = services->Of("App", "Sound");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<bool>(events[0].value), false);

    ASSERT_TRUE(TapButton(ui->uiSetting->sound.Get()));
    EXPECT_TRUE(AllMuted(*sound, false));
    EXPECT_TRUE(sound->audioSourceBGM->isPlaying());
    EXPECT_EQ(ui->uiSetting->anim_Sound->currentState(), "YesButton");
}

TEST_F(MenuScreensTest, VibrationSwitchVibratesOnlyWhenTurnedOn) {
    OpenSettings();
    // Drops requests made up to here, leaving only those of the switch itself.
    vibrator->requests.clear();
    ASSERT_TRUE(TapButton(ui->uiSetting->vibrate.Get()));
    EXPECT_FALSE(ui->userData.vibrate);
    EXPECT_TRUE(vibrator->requests.empty());
    EXPECT_EQ(ui->uiSetting->anim_Vibrate->currentState(), "NoButton");
    ASSERT_TRUE(TapButton(ui->uiSetting->vibrate.Get()));
    // Exactly one entry: switching off added none, switching on added the 50.
    EXPECT_EQ(vibrator->requests, (std::vector<long>{50}));
}

TEST_F(MenuScreensTest, SwitchesAreKeptAcrossARestart) {
    OpenSettings();
    ASSERT_TRUE(TapButton(ui->uiSetting->sound.Get()));
    ASSERT_TRUE(TapButton(ui->uiSetting->vibrate.Get()));
    Restart();
    // A fresh start has both switches on, so false here must come from the saves.
    EXPECT_FALSE(ui->userData.sound);
    EXPECT_FALSE(ui->userData.vibrate);
    // The settings screen applied the stored switch at boot.
    EXPECT_TRUE(AllMuted(*game::SoundManager::Instance(), true));
}

TEST_F(MenuScreensTest, YesOnTheLeaveDialogQuitsTheProgram) {
    PressBack();
    ASSERT_EQ(ui->currState, UISTATE::LEAVECONFIRM);
    // Opening the dialog alone must not quit.
    EXPECT_FALSE(engine->quitRequested());
    ASSERT_TRUE(TapButton(ui->uiLeaveConfirm->yes.Get()));
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(MenuScreensTest, CoinCounterShowsTheBalanceAndAddCoinsPaysTheLevelsCoins) {
    EXPECT_EQ(ui->uiCoin->text_coin->text, std::to_string(ui->Coins()));
    int before = ui->Coins();
    // From a balance of 100, for example, paying these 40 must make the counter read 140.
    ui->attempt.SetCoins(40);
    ui->AddCoins();
    EXPECT_EQ(ui->Coins(), before + 40);
    EXPECT_EQ(ui->tempCoins, 0);
    EXPECT_EQ(ui->uiCoin->text_coin->text, std::to_string(before + 40));
    EXPECT_EQ(ui->uiCoin->coinJump->currentState(), "CoinJump") << "the icon jumps while it shows";
}

TEST_F(MenuScreensTest, MenuLabelShowsTheLevelWithoutLeadingZerosAndEventsCarryFiveDigits) {
    ui->SetLevel(7);
    ui->SetUIState(UISTATE::MAINMENU);
    EXPECT_EQ(ui->uiMainMenu->text_Level->text, "Level 7");
    ASSERT_TRUE(TapButton(ui->uiMainMenu->play.Get()));
    auto starts = services->Of("Progression", "Start");
    ASSERT_FALSE(starts.empty());
    // The last start is the one just tapped, whatever came before; level 7 is padded to 00007
    // here.
    EXPECT_EQ(starts.back().parts, (std::vector<std::string>{game::GameEvents::Version(), "00007"}));
}

}  // namespace
}  // namespace zvtest
