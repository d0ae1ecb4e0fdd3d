// The program's own start: with no level asked for it plays the level of the
// player's record, and carries the player on after each outcome.
#include "engine/core/Time.h"
#include "game/GameSetup.h"
#include "game/play/GameManager.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

class GameSetupTest : public EngineTest {
protected:
    bool WaitForLoad(int level) {
        std::string line = "LoadStage:  " + std::to_string(level);
        int before = log->Count(line);
        return StepUntil([&] { return log->Count(line) > before; }, 30 * 10);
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
