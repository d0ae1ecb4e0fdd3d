// SPDX-License-Identifier: MIT
#include "tests/game/screens/ScreenTest.h"

#include "game/GameSetup.h"
#include "game/screens/UIMainMenu.h"

namespace zvtest {

void ScreenTest::BuildScene() {
    if (savedLevel > 0) {
        game::UserData saved;
        saved.level = savedLevel;
        saved.Save();
    }
    ASSERT_TRUE(game::BuildScene(*engine, {}));
    // The scene installs the platform's services; the screens' requests go to
    // the recording form instead, before the first frame runs the boot.
    auto recording = std::make_unique<game::RecordingScreenServices>();
    services = recording.get();
    game::ScreenServices::Install(std::move(recording));
    gm = game::GameManager::Instance();
    ui = game::UIManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(ui, nullptr);
}

void ScreenTest::TearDown() {
    PlayTest::TearDown();
    game::ScreenServices::Install(nullptr);
}

void ScreenTest::WaitForMenu() {
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::MAINMENU && !ui->UILoading; }, 300))
        << "the menu opens after the boot";
    WaitUntilSettled();
}

void ScreenTest::WaitUntilSettled(int maxFrames) {
    // Steps of 0.6 s outlast every wait that comes before a transition (the
    // pause screen's Home waits 0.5 s before its fade), so a quiet moment
    // after one means nothing more is on its way.
    int frames = 0;
    do {
        StepSeconds(0.6);
        frames += 18;
    } while ((gm->isLoading() || ui->IsInputBlocked()) && frames < maxFrames);
    ASSERT_FALSE(gm->isLoading() || ui->IsInputBlocked()) << "still busy after " << frames << " frames";
    // The screen that came in has finished its entrance.
    StepSeconds(0.4);
}

void ScreenTest::PressBack() {
    PressKey(zv::Key::ESCAPE);
    Step();
    zv::Input::KeyUp(zv::Key::ESCAPE);
    Step();
}

void ScreenTest::EnterGameplay() {
    ASSERT_TRUE(TapButton(ui->uiMainMenu->play.Get()));
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::GAMEPLAY; }, 60));
    WaitUntilSettled();
}

void ScreenTest::PlayLevel(int level) {
    ui->SetLevel(level);
    ui->FadeTransition(game::UISTATE::GAMEPLAY);
    WaitUntilSettled();
    ASSERT_EQ(ui->currState, game::UISTATE::GAMEPLAY);
}

void ScreenTest::WinByTaps(int level) {
    PlayStoredSolution(level);
    ASSERT_TRUE(StepUntil([this] { return ui->isWin; }, 30 * 30)) << "level " << level << " is won";
}

std::vector<std::string> ScreenTest::ErrorLines() const {
    return log->Errors();
}

}  // namespace zvtest
