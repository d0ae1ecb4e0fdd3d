// SPDX-License-Identifier: MIT
// Fixture of the screen-flow tests: the program's own start (loading
// screen, boot, every screen from its template) over the real stages, with
// the advert and analytics services recorded, and helpers that act as a
// player does: tap visible buttons, press the back key, wait.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/SoundManager.h"
#include "game/play/Kibbo.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIShop.h"
#include "game/rewards/UIWin.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIFade.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILeaveConfirm.h"
#include "game/screens/UILoading.h"
#include "game/screens/UILose.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"
#include "game/screens/UIPause.h"
#include "game/screens/UISetting.h"
#include "game/screens/UITutorial.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {

class ScreenTest : public PlayTest {
protected:
    void BuildScene() override;
    void TearDown() override;

    // Runs frames until the boot has opened the menu and the loading screen is gone.
    void WaitForMenu();
    // Runs frames until no load, fade or transition is under way.
    void WaitUntilSettled(int maxFrames = 600);
    // The device back key, pressed and released.
    void PressBack();
    // From the menu into play: Play, then the transition.
    void EnterGameplay();
    // Puts the player's record at `level` (saved) and reloads it through a fade.
    void PlayLevel(int level);
    // Wins the current stage by its stored solution (taps only).
    void WinByTaps(int level);
    // The lines logged at error level.
    std::vector<std::string> ErrorLines() const;

    game::RecordingScreenServices* services = nullptr;
    // The record's level when the program starts; 0 for a fresh record.
    int savedLevel = 0;
};

}  // namespace zvtest
