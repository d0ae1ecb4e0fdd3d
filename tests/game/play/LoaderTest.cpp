// SPDX-License-Identifier: MIT
// Loading stages through the game manager: the stage-number rule, the log
// line, placement, refusals that stop before any object, request errors and
// one load at a time.
#include <chrono>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/resources/TypeRegistry.h"
#include "game/play/Kibbo.h"
#include "game/play/Stage.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

// Loads stages through the game manager and checks what each load leaves behind. A test either
// takes the shipped files or supplies its own stage text with UseStageFiles, which has to come
// before the load, then runs LoadLevel or LoadStage and looks at the Environment root, the
// manager's and the UI's fields and the captured log. Finished loads show a magnet mask and wired
// characters; refused ones show an error, an unset mask and only the objects made before the
// fault. The stage texts share a dictionary of "key;path" entries joined by bars, whose keys the
// placed objects refer to.
const std::string DICTIONARY = "1;Prefabs/Stage/Stage1|4;Prefabs/Obstacle|6;Prefabs/Coin";

class LoaderTest : public PlayTest {};

TEST_F(LoaderTest, LoadsTheShippedFirstStageAndWiresIt) {
    ASSERT_TRUE(LoadLevel(1));
    EXPECT_TRUE(log->Contains("LoadStage:  1"));
    ASSERT_NE(Environment(), nullptr);
    EXPECT_EQ(Environment()->name, "Environment");
    ASSERT_TRUE(gm->currStage);
    // The flag that asks the Stage to wire itself is down again once the load has ended.
    EXPECT_FALSE(gm->currStage->updateNow);
    ASSERT_EQ(gm->kibbos.size(), 1u);
    EXPECT_TRUE(gm->bombs.empty());
    // Two south magnets of the electromagnet and the character's own.
    EXPECT_EQ(gm->magnetLength, 3);
    EXPECT_EQ(gm->MAGNET_MASK, zv::Layers::GetMask({"Magnet"}));
    EXPECT_FALSE(gm->isBomb);
    EXPECT_EQ(ui->kibboLength, 1);
    EXPECT_EQ(ui->timer, gm->currStage->timer);
    for (auto* electro : ElectroMagnets())
        EXPECT_TRUE(AllOff(*electro));
}

TEST_F(LoaderTest, StageNumberRuleReusesFilesAboveThirty) {
    // A fixed seed makes the draws the same on each run, so the demand below that every file turns
    // up cannot fail by chance.
    zv::Random::Seed(99);
    EXPECT_EQ(gm->StageFileNumber(30), 30);
    // Level 30 is its own file number and is not remembered: currLevel is written only by levels
    // above thirty.
    EXPECT_EQ(gm->currLevel, 0);
    int first = gm->StageFileNumber(31);
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 29);
    EXPECT_EQ(gm->currLevel, 31);
    // Asking again for the remembered level returns the file already drawn, so a retry plays the
    // same stage.
    for (int retry = 0; retry < 5; ++retry)
        EXPECT_EQ(gm->StageFileNumber(31), first);
    EXPECT_EQ(gm->StageFileNumber(7), 7);
    EXPECT_EQ(gm->StageFileNumber(31), first) << "a level of 30 or less leaves the memory alone";
    std::set<int> drawn;
    // Each level here differs from the one before it, so each call draws anew: 200 draws, from
    // level 32 to 231, over the 28 files from 2 to 29.
    for (int level = 32; level < 232; ++level) {
        int file = gm->StageFileNumber(level);
        EXPECT_GE(file, 2);
        EXPECT_LE(file, 29);
        drawn.insert(file);
    }
    EXPECT_EQ(drawn.size(), 28u) << "every file from 2 to 29 can be drawn, never 1 or 30";
}

TEST_F(LoaderTest, FirstLoadAboveThirtyDrawsAndLogsTheDrawnFile) {
    // With no stage files the load ends in an error, but the file number is drawn and logged
    // before that, which is all this test needs.
    UseStageFiles({});
    ASSERT_TRUE(LoadLevel(45));
    EXPECT_NE(gm->currLevels, 0);
    EXPECT_TRUE(log->Contains("LoadStage:  " + std::to_string(gm->currLevels)));
    EXPECT_FALSE(log->Contains("LoadStage:  45"));
}

TEST_F(LoaderTest, PlacesObjectsInThousandthsWithZThenXThenYRotation) {
    // The stage prefab is the first object and so child 0; the two obstacles under test are
    // children 1 and 2, in the order of the text.
    UseStageFiles({{5, StageText(DICTIONARY, {{1, {0, 0, 0}},
                                              {4, {1.5f, 0.0f, -0.25f}, {1, 1, 1}, {0, 90, 0}},
                                              {4, {0, 2, 0}, {2, 0.5f, 1}, {30, 45, 60}}})}});
    ASSERT_TRUE(LoadLevel(5));
    zv::Transform& root = Environment()->transform();
    ASSERT_EQ(root.childCount(), 3);
    zv::Transform* a = root.GetChild(1);
    EXPECT_NEAR(glm::distance(a->localPosition(), glm::vec3(1.5f, 0.0f, -0.25f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(a->localScale(), glm::vec3(1.0f)), 0.0f, 1e-6f);
    // A turn of 90 degrees about Y takes forward from (0, 0, 1) to (1, 0, 0), which pins both the
    // unit and the direction of the angles.
    EXPECT_NEAR(glm::distance(a->forward(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);

    zv::Transform* b = root.GetChild(2);
    glm::quat rz = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 0, 1));
    glm::quat rx = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    glm::quat ry = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    // The rightmost factor acts first, so this product turns about Z, then X, then Y.
    glm::quat expected = ry * rx * rz;
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(b->rotation(), expected)), 1.0f, 1e-5f);
    EXPECT_LT(std::abs(glm::dot(b->rotation(), rz * rx * ry)), 0.999f)
        << "the order matters for these angles";
    EXPECT_NEAR(glm::distance(b->localScale(), glm::vec3(2.0f, 0.5f, 1.0f)), 0.0f, 1e-6f);
}

TEST_F(LoaderTest, SpacedDictionaryEntriesWorkAndTheLaterDuplicateWins) {
    // Key 4 is listed twice, first as the coin and then as the obstacle. The child's name below
    // tells which entry was used, and the spaces round keys and paths must not become part of
    // them.
    UseStageFiles({{5, StageText(" 1 ; Prefabs/Stage/Stage1 | 4 ;Prefabs/Coin|4; Prefabs/Obstacle ",
                                 {{1, {}}, {4, {}}})}});
    ASSERT_TRUE(LoadLevel(5));
    ASSERT_EQ(Environment()->transform().childCount(), 2);
    EXPECT_EQ(Environment()->transform().GetChild(1)->gameObject().name, "Obstacle");
    EXPECT_EQ(gm->MAGNET_MASK, zv::Layers::GetMask({"Magnet"}));
}

// One faulty stage text and the number of children the root holds when the load gives up on it.
struct RefusedCase {
    const char* name;
    std::string text;
    int objectsMade;
};

class RefusedLoadTest : public LoaderTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedLoadTest, StopsWhereItStandsAndKeepsTheFlags) {
    const RefusedCase& c = GetParam();
    UseStageFiles({{5, c.text}});
    // Both values are set by hand beforehand, so that finding them unchanged shows the load
    // stopped before its closing steps; a completed load clears isBomb.
    gm->isBomb = true;
    ui->kibboWinCounter = 3;
    // LoadLevel is true here although the stage is refused: it tells that the load ended, not that
    // the stage can be played.
    ASSERT_TRUE(LoadLevel(5));
    ASSERT_NE(Environment(), nullptr);
    EXPECT_EQ(Environment()->transform().childCount(), c.objectsMade);
    EXPECT_FALSE(log->Errors().empty());
    EXPECT_TRUE(gm->isBomb);
    EXPECT_EQ(gm->MAGNET_MASK, 0u);
    EXPECT_EQ(ui->kibboWinCounter, 3);
}

// Faults in the dictionary stop the load before any object, even when the bad entry is one no
// object uses, as in EntryWithoutSemicolon. Faults met while placing keep what was made:
// KeyNotInDictionary makes the object with key 4, stops at key 9 and never reaches key 1, so 1.
// NoStageComponent places both its objects before the lack of a Stage is found, so 2.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedLoadTest,
    ::testing::Values(
        RefusedCase{"TrailingBar", StageText(DICTIONARY + "|", {{1, {}}, {4, {}}}), 0},
        RefusedCase{"EntryWithoutSemicolon", StageText("1;Prefabs/Stage/Stage1|4", {{1, {}}}), 0},
        RefusedCase{"KeyNotInDictionary", StageText(DICTIONARY, {{4, {}}, {9, {}}, {1, {}}}), 1},
        RefusedCase{"PathLeavesTheRoot", StageText("1;../Settings/Layers", {{1, {}}}), 0},
        RefusedCase{"AbsolutePath", StageText("1;/etc/passwd", {{1, {}}}), 0},
        RefusedCase{"NoTemplateThere", StageText("1;Prefabs/Nothing", {{1, {}}}), 0},
        RefusedCase{"NoStageComponent", StageText(DICTIONARY, {{4, {}}, {6, {}}}), 2},
        RefusedCase{"NotJson", "{\"objs\": [", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, MissingFileLogsTheErrorAndLeavesAnEmptyRoot) {
    ASSERT_TRUE(LoadLevel(1));
    // Taken before the second load, because the reference turns false once its object is
    // destroyed, and that is what is checked below.
    zv::Ref<zv::GameObject> oldRoot = Environment();
    UseStageFiles({});  // a data folder without stage files
    ASSERT_TRUE(LoadLevel(2));
    EXPECT_TRUE(log->Contains("Error while retrieving stage data"));
    EXPECT_FALSE(oldRoot) << "the previous stage is gone";
    ASSERT_NE(Environment(), nullptr);
    EXPECT_EQ(Environment()->transform().childCount(), 0);
    EXPECT_EQ(EnvironmentRoots(), 1);
}

TEST_F(LoaderTest, QuickSecondLoadWaitsForTheFirstAndLeavesOneRoot) {
    // Three requests are made with a single frame between them, so the later ones arrive while a
    // load is still under way.
    gm->LoadStage(1);
    gm->LoadStage(2);
    Step();
    gm->LoadStage(2);
    // The wait is bounded by wall time, since a count of frames says little about how long reading
    // the files takes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gm->isLoading() && std::chrono::steady_clock::now() < deadline)
        Step();
    ASSERT_FALSE(gm->isLoading());
    Step();
    EXPECT_EQ(EnvironmentRoots(), 1);
    // Each request logs its line, including those that had to wait.
    EXPECT_EQ(log->Count("LoadStage:  "), 3);
    // Stage 1 has one character, so two of them show that stage 2 is the one left standing.
    EXPECT_EQ(gm->kibbos.size(), 2u);
    ASSERT_TRUE(gm->currStage);
    EXPECT_TRUE(gm->currStage->gameObject().transform().IsChildOf(Environment()->transform()));
}

// Switches its object off in the frame the loader asks its Stage to wire
// itself, before the Stage's own update (it is listed first).
class SwitchOffWhenAskedToWire : public zv::Component {
public:
    void Update() override {
        game::Stage* stage = gameObject().GetComponent<game::Stage>();
        // Waiting for updateNow lets the load get as far as asking for the wiring. Switching off
        // any earlier would test the same thing as a Stage that is disabled from the start.
        if (stage && stage->updateNow)
            gameObject().SetActive(false);
    }
};

// The JSON text of a stage template that cannot wire itself, served under the path
// Prefabs/Stage/Off.
struct SwitchedOffStage {
    const char* name;
    const char* templateText;
};

class SwitchedOffStageTest : public LoaderTest, public ::testing::WithParamInterface<SwitchedOffStage> {};

// A stage that cannot wire itself ends its load with an error line, and
// the next load is not stuck behind it.
TEST_P(SwitchedOffStageTest, LoadEndsWithAnErrorAndTheNextLoadRuns) {
    // Stage 7 uses the faulty template; stage 8 is a small sound one with a ground and one
    // character, loaded afterwards to show that the manager still works.
    UseStageFiles({{7, StageText("1;Prefabs/Stage/Off|6;Prefabs/Coin", {{1, {}}, {6, {}}})},
                   {8, StageText("1;Prefabs/Stage/Stage1|2;Prefabs/Ground|3;Prefabs/Kibbo",
                                 {{1, {}}, {2, {0, 0, 0}, {30, 1, 30}}, {3, {}}})}},
                  {{"Prefabs/Stage/Off", GetParam().templateText}});
    gm->LoadStage(7);
    // The wait is limited to 300 frames, so a load that never ends fails the test rather than
    // hanging it.
    ASSERT_TRUE(StepUntil([this] { return !gm->isLoading(); }, 300))
        << "the load of the switched-off stage ends";
    EXPECT_TRUE(log->Contains("is not active and enabled; it is not wired"));
    ASSERT_TRUE(LoadLevel(8));
    EXPECT_EQ(gm->kibbos.size(), 1u);
    EXPECT_EQ(EnvironmentRoots(), 1);
}

// The first Stage is disabled in its template. The second starts enabled and loses its object
// during the load; the switching component is listed before it so that its update runs first.
INSTANTIATE_TEST_SUITE_P(
    Templates, SwitchedOffStageTest,
    ::testing::Values(
        SwitchedOffStage{
            "StageDisabled",
            R"({"name": "Off", "components": [{"type": "Stage", "enabled": false, "timer": 30}]})"},
        SwitchedOffStage{"DeactivatedDuringTheLoad",
                         R"({"name": "Off", "components": [{"type": "SwitchOffWhenAskedToWire"},)"
                         R"( {"type": "Stage", "timer": 30}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, RetrievalErrorLogsTheExactLineAndTheReasonOnItsOwn) {
    UseStageFiles({});
    ASSERT_TRUE(LoadLevel(2));
    auto errors = log->Errors();
    ASSERT_GE(errors.size(), 2u);
    // The first line is compared whole; the second only by its start, as the reason after it may
    // vary.
    EXPECT_EQ(errors[0], "Error while retrieving stage data");
    EXPECT_NE(errors[1].find("Stage file 2: "), std::string::npos) << errors[1];
}

}  // namespace
}  // namespace zvtest

using zvtest::SwitchOffWhenAskedToWire;
// Registering the type lets the template text above name it as a component's "type".
ZV_REGISTER_TYPE(SwitchOffWhenAskedToWire) {}
