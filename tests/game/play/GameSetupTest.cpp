// SPDX-License-Identifier: MIT
// The program's own start: it boots into the main menu with the level of the
// player's record loaded behind it; a level asked for on the command line is
// loaded instead, without changing the record; a stage file from any path is
// a designer's run, which never writes the record.
#include <chrono>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/DesignerLoop.h"
#include "game/GameSetup.h"
#include "game/play/GameManager.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"
#include "tests/game/play/PlayTest.h"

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

TEST_F(GameSetupTest, BootsIntoTheMenuWithTheRecordsLevelLoadedBehindIt) {
    game::UserData saved;
    saved.level = 4;
    saved.Save();
    ASSERT_TRUE(game::BuildScene(*engine, {}));
    ASSERT_TRUE(WaitForLoad(4));
    auto* ui = game::UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(StepUntil([ui] { return ui->currState == game::UISTATE::MAINMENU; }, 300));
    EXPECT_TRUE(ui->UIMainMenu->activeInHierarchy());
    EXPECT_EQ(ui->Level(), 4);
}

TEST_F(GameSetupTest, ALevelAskedForIsPlayedDirectlyWithoutTouchingTheRecord) {
    game::GameOptions options;
    options.level = 5;
    ASSERT_TRUE(game::BuildScene(*engine, options));
    ASSERT_TRUE(WaitForLoad(5));
    auto* ui = game::UIManager::Instance();
    EXPECT_TRUE(ui->useTestLevel);
    EXPECT_EQ(ui->testLevel, 5);
    EXPECT_EQ(ui->Level(), 1) << "the record keeps the player's own level";
    EXPECT_FALSE(log->Contains("LoadStage:  1"));
    EXPECT_FALSE(zv::PlayerPrefs::HasKey(game::UserData::PREFS_KEY)) << "nothing saved by the switch";
}

// The program started with a level asked for, over a save at level 7.
class TestLevelTest : public PlayTest {
protected:
    static constexpr int SAVED_LEVEL = 7;
    static constexpr int ASKED_LEVEL = 3;
    void BuildScene() override {
        game::UserData saved;
        saved.level = SAVED_LEVEL;
        saved.Save();
        game::GameOptions options;
        options.level = ASKED_LEVEL;
        ASSERT_TRUE(game::BuildScene(*engine, options));
        gm = game::GameManager::Instance();
        ui = game::UIManager::Instance();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(ui, nullptr);
    }
};

// What the player's save file holds under "data" (empty: nothing).
std::string StoredRecord(const std::filesystem::path& dataDir) {
    std::ifstream in(dataDir / zv::FilePlayerPrefsStorage::FILE_NAME);
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    if (!file.is_object() || !file.contains(game::UserData::PREFS_KEY))
        return {};
    return file[game::UserData::PREFS_KEY].get<std::string>();
}

TEST_F(TestLevelTest, WinningTheAskedLevelStoresTheSavedLevelPlusOne) {
    ASSERT_TRUE(StepUntil([this] { return log->Contains("LoadStage:  3") && !gm->isLoading(); }, 300));
    // The menu is up once the loading screen has gone.
    ASSERT_TRUE(
        StepUntil([this] { return ui->currState == game::UISTATE::MAINMENU && !ui->UILoading; }, 300));
    EXPECT_EQ(ui->Level(), SAVED_LEVEL);
    ASSERT_TRUE(TapButton(ui->uiMainMenu->play.Get()));
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::GAMEPLAY; }, 60));
    // The attempt follows the record's level: its number on the screen.
    EXPECT_EQ(ui->uiGameplay->text_Level->text, "Level " + std::to_string(SAVED_LEVEL));
    PlayStoredSolution(ASKED_LEVEL);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::WIN; }, 30 * 30));

    std::ifstream in(dataDir / zv::FilePlayerPrefsStorage::FILE_NAME);
    nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(file.is_object() && file.contains(game::UserData::PREFS_KEY));
    bool damaged = false;
    game::UserData stored =
        game::UserData::FromJson(file[game::UserData::PREFS_KEY].get<std::string>(), damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(stored.level, SAVED_LEVEL + 1);
}

// A designer's run over a record, played by the program's own --replay.
class DesignerRunTest : public PlayTest, public ::testing::WithParamInterface<int> {
protected:
    void BuildScene() override {
        if (GetParam() > 0) {
            game::UserData saved;
            saved.level = GetParam();
            saved.Save();
        }
        before = StoredRecord(dataDir);
        game::GameOptions options;
        options.stageFile = zv::Paths::DataFolder() + "/Map/default/3.txt";
        options.replay = true;
        ASSERT_TRUE(game::BuildScene(*engine, options));
        gm = game::GameManager::Instance();
        ui = game::UIManager::Instance();
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(ui, nullptr);
    }
    std::string before;
};

TEST_P(DesignerRunTest, StageFileRunWinsWithoutTouchingTheRecordOrShowingItsLevel) {
    auto* replay = scene().FindObjectOfType<game::SolutionReplay>();
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(StepUntil([this] { return ui->currState == game::UISTATE::GAMEPLAY; }, 30 * 20));
    EXPECT_FALSE(ui->UITutorial->activeSelf()) << "a designer's run shows no tutorial";
    EXPECT_EQ(ui->uiGameplay->text_Level->text, "Stage 3") << "the screen names the file's stage";
    ASSERT_TRUE(
        StepUntil([&] { return replay->outcome() != game::SolutionReplay::Outcome::PENDING; }, 30 * 60));
    EXPECT_EQ(replay->outcome(), game::SolutionReplay::Outcome::WON);
    // Past the win screen's entry, where a player's win is saved.
    ASSERT_TRUE(StepUntil(
        [this] { return ui->currState == game::UISTATE::WIN || ui->currState == game::UISTATE::LOSE; },
        30 * 10));
    StepSeconds(1.0);
    EXPECT_EQ(StoredRecord(dataDir), before) << "the player's record is as it was";
    EXPECT_TRUE(log->Contains("Replay: 3.txt won"));
}

// A fresh record (level 1, which would show the tutorial) and one at level 7.
INSTANTIATE_TEST_SUITE_P(Records, DesignerRunTest, ::testing::Values(0, 7),
                         [](const auto& info) { return info.param ? "SavedAtLevel7" : "Fresh"; });

}  // namespace
}  // namespace zvtest
