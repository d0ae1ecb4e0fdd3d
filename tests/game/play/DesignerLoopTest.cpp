// SPDX-License-Identifier: MIT
// The designer's loop on the real engine: a stage file from any path loads
// like a shipped one, loads again when it changes on disk, and a malformed
// one is refused with a clear line; characters show that they are pulled.
#include <filesystem>
#include <fstream>

#include "game/DesignerLoop.h"
#include "game/magnets/PullShow.h"
#include "game/play/Kibbo.h"
#include "game/play/Stage.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

namespace fs = std::filesystem;

// Writes stage files into the test's data folder, points the game manager at them and loads a
// level, to check reloading and refusal; the last test taps an electromagnet in a loaded level.
// The dictionary below ties the key that opens each placed object to a prefab, so {6, ...} places
// a coin. The manager's stageFile is set before LoadLevel is called.
const std::string DS = "1;Prefabs/Stage/Stage2|2;Prefabs/Ground|3;Prefabs/Kibbo|6;Prefabs/Coin";

class DesignerLoopTest : public PlayTest {
protected:
    void WriteStage(const std::vector<PlacedObject>& objects) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine steps again. A second call replaces the old text.
        std::ofstream(file) << StageText(DS, objects);
    }
    fs::path file;
};

TEST_F(DesignerLoopTest, StageFileLoadsAgainWhenItChangesOnDisk) {
    file = dataDir / "my stage.txt";
    WriteStage({{1, {}}, {2, {0, 0, 0}, {10, 1, 10}}, {3, {0, 0, 0}}});
    gm->stageFile = file.string();
    zv::GameObject* holder = scene().CreateGameObject("Designer");
    auto* watch = holder->AddComponent<game::StageFileWatch>();
    watch->level = 2;
    ASSERT_TRUE(LoadLevel(2));
    EXPECT_EQ(Environment()->transform().childCount(), 3);

    StepSeconds(1.5);
    EXPECT_FALSE(log->Contains("changed; loading it again")) << "an unchanged file stays as it is";

    WriteStage({{1, {}}, {2, {0, 0, 0}, {10, 1, 10}}, {3, {0, 0, 0}}, {6, {0, 0, 3}}, {6, {0, 0, 4}}});
    // Both writes could carry nearly the same time stamp, so it is moved 2 seconds on to make the
    // change plain.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    ASSERT_TRUE(StepUntil([&] { return log->Contains("changed; loading it again"); }, 120));
    ASSERT_TRUE(StepUntil(
        [&] { return !gm->isLoading() && Environment() && Environment()->transform().childCount() == 5; },
        600));
    EXPECT_EQ(gm->kibbos.size(), 1u);
    EXPECT_EQ(EnvironmentRoots(), 1);
}

TEST_F(DesignerLoopTest, MalformedStageFileIsRefusedWithAClearLine) {
    file = dataDir / "broken.txt";
    std::ofstream(file) << "{\"ds\": \"1;Prefabs/Stage/Stage2\", \"objs\": [";
    gm->stageFile = file.string();
    // True here although the stage is refused: it tells that the load ended, not that a stage
    // stands, hence the check of currStage.
    ASSERT_TRUE(LoadLevel(2));
    EXPECT_TRUE(log->Contains("Stage file")) << "the refusal names the stage file";
    EXPECT_FALSE(gm->currStage) << "nothing half-made is played";

    gm->stageFile = (dataDir / "missing.txt").string();
    ASSERT_TRUE(LoadLevel(2));
    EXPECT_TRUE(log->Contains("Error while retrieving stage data"));
}

TEST_F(DesignerLoopTest, CharacterShowsThePullWhileAnElectromagnetIsOn) {
    ASSERT_TRUE(LoadLevel(1));
    game::Kibbo& k = *gm->kibbos.at(0);
    game::PullShow* show = k.skin()->GetComponent<game::PullShow>();
    ASSERT_NE(show, nullptr);
    Step();
    EXPECT_FALSE(show->showing());
    TapElectroMagnet(*ElectroMagnets().at(0));
    Step();
    EXPECT_TRUE(show->showing());
    // The same tap that switched the magnet on switches it off.
    TapElectroMagnet(*ElectroMagnets().at(0));
    Step();
    EXPECT_FALSE(show->showing()) << "off again once every electromagnet is off";
}

}  // namespace
}  // namespace zvtest
