// The program's own start: with no level asked for it plays the level of the
// player's record, and carries the player on after each outcome.
#include <chrono>

#include "engine/core/Time.h"
#include "game/GameSetup.h"
#include "game/play/GameManager.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

class GameSetupTest : public EngineTest {
protected:
    // Runs frames until a load of this level has started and ended. Stage
    // files are read on a worker thread that a busy machine may hold back,
    // so the wait is bounded by wall time rather than frames.
    bool WaitForLoad(int level) {
        std::string line = "LoadStage:  " + std::to_string(level);
        int before = log->Count(line);
        auto done = [&] {
            auto* gm = game::GameManager::Instance();
            return log->Count(line) > before && gm && !gm->isLoading();
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            Step();
        return done();
    }
};

TEST_F(GameSetupTest, PlaysTheRecordsLevelThenTheNextAfterAWinAndTheSameAfterALoss) {
    ASSERT_TRUE(game::BuildScene(*engine, {}));
    ASSERT_TRUE(WaitForLoad(1));
    auto* ui = game::UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->currState, game::UISTATE::GAMEPLAY);

    // Entering the win state saves the next level; the next attempt follows.
    ui->SetUIState(game::UISTATE::WIN);
    EXPECT_EQ(ui->Level(), 2);
    ASSERT_TRUE(WaitForLoad(2));
    EXPECT_EQ(ui->currState, game::UISTATE::GAMEPLAY);

    ui->SetUIState(game::UISTATE::LOSE);
    ASSERT_TRUE(WaitForLoad(2));
    EXPECT_EQ(ui->Level(), 2);
}

TEST_F(GameSetupTest, ALevelAskedForIsPlayedDirectly) {
    game::GameOptions options;
    options.level = 5;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    ASSERT_TRUE(WaitForLoad(5));
    EXPECT_EQ(game::UIManager::Instance()->Level(), 5);
    EXPECT_FALSE(log->Contains("LoadStage:  1"));
}

}  // namespace
}  // namespace zvtest
