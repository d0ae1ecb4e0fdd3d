// SPDX-License-Identifier: MIT
// Whole attempts on the shipped stages, played the way a player does: taps
// on the electromagnets' screen positions and nothing else, with the real
// solver moving the characters through Bullet until the level is won.
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/play/Bomb.h"
#include "game/play/Coins.h"
#include "game/play/Kibbo.h"
#include "game/screens/UIGameplay.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

class PlayThroughTest : public PlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlayThroughTest, StoredTouchesAloneBringEveryCharacterHome) {
    int level = GetParam();
    ui->userData.level = level;
    ASSERT_TRUE(LoadLevel(level));
    ASSERT_GE(gm->kibbos.size(), 1u);
    float limit = ui->timer;
    PlayStoredSolution(level);
    ASSERT_TRUE(StepUntil([this] { return ui->isWin; }, 30 * 30)) << "won within 30 s";
    EXPECT_EQ(ui->kibboWinCounter, ui->kibboLength);
    EXPECT_FALSE(ui->isLose);
    EXPECT_FALSE(gm->startTimer) << "EndGame stops the countdown";
    if (level != 1) {
        EXPECT_LT(ui->uiGameplay->timer, limit);
    }
    for (auto& k : gm->kibbos)
        EXPECT_TRUE(k->ro->isFinish);
    for (auto& b : gm->bombs)
        EXPECT_FALSE(b->ro->isFinish);
    StepSeconds(game::UIManager::WIN_DELAY + game::UIManager::SCREEN_EXIT_SECONDS + 0.1);
    EXPECT_EQ(ui->currState, game::UISTATE::WIN);
    EXPECT_EQ(ui->Level(), level + 1);
    // Every coin picked up on the way is in the attempt's coins when the
    // win screen opens, the ones touched just before the win too (a win
    // without one pays 10).
    int picked = 0;
    for (game::Coins* coin : scene().FindObjectsOfType<game::Coins>()) {
        if (!coin->GetComponent<zv::Collider>()->enabled())
            ++picked;
    }
    EXPECT_EQ(ui->tempCoins, picked == 0 ? 10 : game::Coins::VALUE * picked);
}

INSTANTIATE_TEST_SUITE_P(ShippedStages, PlayThroughTest,
                         ::testing::Range(1, game::GameManager::MAX_STAGE + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

TEST_F(PlayTest, CharacterCoversTheFirstStageInAFewSeconds) {
    ASSERT_TRUE(LoadLevel(1));
    game::Kibbo& k = *gm->kibbos.at(0);
    glm::vec3 start = k.skin()->transform().position();
    TapElectroMagnet(*ElectroMagnets().at(0));
    double began = zv::Time::time;
    ASSERT_TRUE(StepUntil([this] { return ui->isWin; }, 30 * 20));
    double took = zv::Time::time - began;
    EXPECT_GT(took, 1.0);
    EXPECT_LT(took, 8.0);
    glm::vec3 now = k.skin()->transform().position();
    EXPECT_GT(now.z - start.z, 6.0f);
    EXPECT_NEAR(now.y, start.y, 0.2f) << "it slides along the ground, upright";
}

// Stage 4: the left electromagnet pulls the character up against its
// casing; switched off, with the top one on, the character is pulled round
// the casing and on into the finish as it would be in the open.
TEST_F(PlayTest, CharacterAgainstAnElectromagnetFollowsTheNextPull) {
    ASSERT_TRUE(LoadLevel(4));
    auto electros = ElectroMagnets();
    ASSERT_EQ(electros.size(), 2u);
    game::ElectroMagnet& top = *electros[0];
    game::ElectroMagnet& left = *electros[1];
    ASSERT_GT(top.transform().position().z, left.transform().position().z);
    zv::Transform& body = gm->kibbos.at(0)->skin()->transform();
    TapElectroMagnet(left);
    StepSeconds(4.0);
    glm::vec3 against = body.position();
    glm::vec3 casing = left.transform().position();
    EXPECT_LT(glm::distance(glm::vec2(against.x, against.z), glm::vec2(casing.x, casing.z)), 1.0f)
        << "the character is up against the left electromagnet";
    TapElectroMagnet(left);
    StepSeconds(0.3);
    TapElectroMagnet(top);
    ASSERT_TRUE(StepUntil([this] { return ui->isWin; }, 30 * 10)) << "the top pull brings it home";
}

TEST_F(PlayTest, BombStaysPutWhileTheCharacterMoves) {
    ASSERT_TRUE(LoadLevel(3));
    ASSERT_EQ(gm->bombs.size(), 1u);
    zv::Transform* bombBody = gm->bombs[0]->gameObject().transform().GetChild(0);
    glm::vec3 before = bombBody->position();
    auto electros = ElectroMagnets();
    TapElectroMagnet(*electros[1]);
    StepSeconds(4.0);
    EXPECT_LT(glm::distance(bombBody->position(), before), 0.05f);
}

TEST(SingletonTest, MissingGameManagerIsMadeOnAHolderObject) {
    zv::Engine engine;
    game::GameManager* gm = game::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->gameObject().name, "(singleton) GameManager");
    EXPECT_TRUE(gm->gameObject().dontDestroyOnLoad);
    EXPECT_EQ(game::GameManager::Instance(), gm);
    engine.scene().Destroy(&gm->gameObject());
    engine.Frame();
    EXPECT_EQ(game::GameManager::Instance(), nullptr) << "after a destruction nothing new is made";
}

}  // namespace
}  // namespace zvtest
