// SPDX-License-Identifier: MIT
// The course's triggers on the real templates: the finish zone, coins,
// obstacles and the portal, fed the contacts the physics reports.
#include <functional>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Template.h"
#include "game/play/BodyTag.h"
#include "game/play/Bomb.h"
#include "game/play/Coins.h"
#include "game/play/Finish.h"
#include "game/play/Kibbo.h"
#include "game/play/Obstacle.h"
#include "game/play/Portal.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

// Loads a small stage written for these tests and hands the colliders of its characters and its
// bomb straight to the trigger and collision handlers, then steps the engine and checks counters,
// flags, vibration requests and screens. The set-up gives each test two characters, one bomb and
// one finish, coin, obstacle and portal. Many cases turn on the order of the contacts: a bomb
// before the last character loses the attempt, a bomb after it does not. The numbers in this text
// are the ids that the stage's records refer to.
const std::string DS =
    "1;Prefabs/Stage/Stage2|2;Prefabs/Ground|3;Prefabs/Kibbo|5;Prefabs/Finish|6;Prefabs/Coin|8;Prefabs/Bomb|"
    "9;Prefabs/Obstacle|12;Prefabs/Portal";

// Every trigger far from the cast, so only the contacts a test hands over happen.
class TriggerTest : public PlayTest {
protected:
    // The stage text has to be in place before LoadLevel(5) reads it, and the pointers are taken
    // after the load because they point into the stage just built. A test that loads again has to
    // look them up again.
    void SetUp() override {
        PlayTest::SetUp();
        // Two records with id 3 and one with id 8 give the two characters and the one bomb that
        // the assertions after the load ask for.
        UseStageFiles({{5, StageText(DS, {{1, {}},
                                          {2, {0, 0, 0}, {30, 1, 30}},
                                          {3, {-6, 0, -6}},
                                          {3, {-3, 0, -6}},
                                          {8, {6, 0, -6}},
                                          {5, {0, 0, 10}},
                                          {6, {10, 0, 10}},
                                          {9, {-10, 0, 10}},
                                          {12, {10, 0, 0}}})}});
        ASSERT_TRUE(LoadLevel(5));
        ASSERT_EQ(gm->kibbos.size(), 2u);
        ASSERT_EQ(gm->bombs.size(), 1u);
        finish = scene().FindObjectOfType<game::Finish>();
        coin = scene().FindObjectOfType<game::Coins>();
        obstacle = scene().FindObjectOfType<game::Obstacle>();
        portal = scene().FindObjectOfType<game::Portal>();
        ASSERT_TRUE(finish && coin && obstacle && portal);
    }
    // Finds the collider through the BodyTag among the owner's children. Both dereferences rely on
    // the template carrying a tag with its box collider set.
    static zv::Collider& BodyOf(zv::GameObject& owner) {
        return *owner.GetComponentInChildren<game::BodyTag>()->boxCollider;
    }
    zv::Collider& Character(int i) { return BodyOf(gm->kibbos[static_cast<size_t>(i)]->gameObject()); }
    zv::Collider& BombBody() { return BodyOf(gm->bombs[0]->gameObject()); }

    game::Finish* finish = nullptr;
    game::Coins* coin = nullptr;
    game::Obstacle* obstacle = nullptr;
    game::Portal* portal = nullptr;
};

// A repeated contact of the first character leaves the counter at 1. The stage has two characters,
// so the second one's first contact brings it to 2 and sets isWin.
TEST_F(TriggerTest, FinishCountsEachCharacterOnceAndTheLastOneWins) {
    finish->OnTriggerEnter(Character(0));
    finish->OnTriggerEnter(Character(0));
    EXPECT_EQ(ui->kibboWinCounter, 1);
    EXPECT_FALSE(ui->isWin);
    EXPECT_TRUE(gm->kibbos[0]->ro->isFinish);
    finish->OnTriggerEnter(Character(1));
    EXPECT_EQ(ui->kibboWinCounter, 2);
    EXPECT_TRUE(ui->isWin);
    finish->OnTriggerEnter(Character(1));
    EXPECT_EQ(ui->kibboWinCounter, 2);
    // Four contacts but two requests of 500: a character that has already been counted causes no
    // further vibration.
    EXPECT_EQ(std::count(vibrator->requests.begin(), vibrator->requests.end(), 500L), 2);
    // The win waits for its delay and then for the old screen's exit; the extra 0.2 seconds is
    // slack for stepping in whole frames.
    StepSeconds(game::UIManager::WIN_DELAY + game::UIManager::SCREEN_EXIT_SECONDS + 0.2);
    EXPECT_EQ(ui->currState, game::UISTATE::WIN);
    EXPECT_EQ(ui->Level(), 2);
}

TEST_F(TriggerTest, BombAtTheFinishLosesAndACharacterAfterItCannotWin) {
    finish->OnTriggerEnter(BombBody());
    EXPECT_TRUE(ui->isLose);
    EXPECT_TRUE(ui->isCheckLose);
    EXPECT_TRUE(gm->isBomb);
    EXPECT_FALSE(gm->isGameplay);
    EXPECT_TRUE(gm->bombs[0]->ro->isFinish);
    finish->OnTriggerEnter(BombBody());
    // Both characters arrive after the loss. They bring the counter to the full 2, the number that
    // wins in the test above, yet isWin stays false.
    finish->OnTriggerEnter(Character(0));
    finish->OnTriggerEnter(Character(1));
    EXPECT_EQ(ui->kibboWinCounter, 2) << "characters after the bomb still count";
    EXPECT_FALSE(ui->isWin);
    StepSeconds(2.5);
    EXPECT_EQ(ui->currState, game::UISTATE::LOSE);
}

// The last character is home: a bomb during the win delay explodes and
// the win still opens.
TEST_F(TriggerTest, BombAfterTheLastCharacterLeavesTheWinStanding) {
    finish->OnTriggerEnter(Character(0));
    finish->OnTriggerEnter(Character(1));
    ASSERT_TRUE(ui->isWin);
    finish->OnTriggerEnter(BombBody());
    EXPECT_FALSE(ui->isLose);
    EXPECT_FALSE(gm->isBomb);
    EXPECT_TRUE(gm->bombs[0]->ro->isFinish) << "the bomb has had its explosion";
    // Two arrivals and the bomb make three requests, so the bomb still has its effect although it
    // no longer decides the attempt.
    EXPECT_EQ(std::count(vibrator->requests.begin(), vibrator->requests.end(), 500L), 3);
    StepSeconds(game::UIManager::WIN_DELAY + game::UIManager::SCREEN_EXIT_SECONDS + 0.2);
    EXPECT_EQ(ui->currState, game::UISTATE::WIN);
    EXPECT_EQ(ui->Level(), 2);
}

// Where the effects of the triggers are born, in world space: a coin's star
// one unit above it, the finish's burst five above the zone.
TEST_F(TriggerTest, TriggerEffectsBurstOverWhatCausedThem) {
    // The expected points are worked out while the table is built, before either trigger has
    // fired. The name is compared with the root object of each particle system, which also covers
    // systems nested below it.
    struct Case {
        const char* effect;
        std::function<void()> cause;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"StarExplosionOrange", [this] { coin->OnTriggerEnter(Character(0)); },
         coin->transform().position() + glm::vec3(0.0f, 1.0f, 0.0f)},
        {"CompleteSection", [this] { finish->OnTriggerEnter(Character(1)); },
         finish->transform().position() + glm::vec3(0.0f, 5.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        c.cause();
        // Stays at -1 as long as no young particle has been seen, so the check for at least 0
        // fails when the effect does not appear.
        float farthest = -1.0f;
        for (int frame = 0; frame < 30; ++frame) {
            Step();
            for (zv::ParticleSystem* p : scene().FindObjectsOfType<zv::ParticleSystem>()) {
                if (p->transform().root()->gameObject().name != c.effect)
                    continue;
                for (const zv::Particle& particle : p->particles()) {
                    // Older particles have already flown away from where they were born, so they
                    // are left out after 0.1 seconds. The maximum over all 30 frames is kept: one
                    // particle born too far off fails the case.
                    if (particle.age <= 0.1f)
                        farthest = std::max(farthest, glm::distance(p->WorldPosition(particle), c.expected));
                }
            }
        }
        EXPECT_GE(farthest, 0.0f) << "the effect showed";
        EXPECT_LT(farthest, 2.5f);
    }
}

// The collider goes off at the touch, which keeps the coin from being touched twice. The balance
// is looked at after 0.7 and 0.9 seconds, on both sides of the moment of payment, and once more a
// second later for a repeated payment.
TEST_F(TriggerTest, CoinPaysTenOnceEightTenthsOfASecondLater) {
    coin->OnTriggerEnter(BombBody());
    EXPECT_TRUE(coin->GetComponent<zv::Collider>()->enabled()) << "bombs collect nothing";
    coin->OnTriggerEnter(Character(0));
    EXPECT_FALSE(coin->GetComponent<zv::Collider>()->enabled());
    StepSeconds(0.7);
    EXPECT_EQ(ui->tempCoins, 0);
    StepSeconds(0.2);
    EXPECT_EQ(ui->tempCoins, 10);
    StepSeconds(1.0);
    EXPECT_EQ(ui->tempCoins, 10);
    EXPECT_NEAR(coin->transform().localScale().x, 0.0f, 1e-6f);
}

// Touched before the win or the loss, a coin is paid when it lands, after
// the decision too; touched once the level is won, it pays nothing.
TEST_F(TriggerTest, CoinCountsUnlessTouchedAfterTheWin) {
    // With touchFirst the touch comes 0.2 seconds before the decision, while the coin's payment is
    // still on its way. Otherwise the decision comes first and the touch follows in the same
    // frame.
    struct Case {
        const char* name;
        bool touchFirst;
        std::function<void()> decide;
        int paid;
    };
    const Case cases[] = {
        {"touched, then the last character wins", true,
         [this] {
             finish->OnTriggerEnter(Character(0));
             finish->OnTriggerEnter(Character(1));
         },
         10},
        {"touched, then the time runs out", true,
         [this] {
             // A loss needs both the flag and the call here; the false says that no bomb was the
             // cause.
             ui->isLose = true;
             ui->LoseGame(false);
         },
         10},
        {"the last character wins, then touched", false,
         [this] {
             finish->OnTriggerEnter(Character(0));
             finish->OnTriggerEnter(Character(1));
         },
         0},
        {"the time runs out, then touched (extra time may continue)", false,
         [this] {
             ui->isLose = true;
             ui->LoseGame(false);
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case's win or loss has run its course.
        StepSeconds(3.0);
        // Loading replaces the stage, so the coin and the finish found for the case before are
        // looked up again. The expected amounts are totals, which also needs the attempt's coins
        // to start from 0.
        ASSERT_TRUE(LoadLevel(5));
        coin = scene().FindObjectOfType<game::Coins>();
        finish = scene().FindObjectOfType<game::Finish>();
        ui->SetUIState(game::UISTATE::GAMEPLAY);
        if (c.touchFirst) {
            coin->OnTriggerEnter(Character(0));
            StepSeconds(0.2);
            c.decide();
        } else {
            c.decide();
            coin->OnTriggerEnter(Character(0));
        }
        ASSERT_TRUE(ui->isWin || ui->isLose);
        // One second outlasts the payment's delay, so a 0 here means the coin was refused and not
        // that it is still on its way.
        StepSeconds(1.0);
        EXPECT_EQ(ui->tempCoins, c.paid);
    }
}

// The win screen has read the attempt's coins: a payout landing later
// would change an amount it already offers.
TEST_F(TriggerTest, CoinLandingAfterTheWinScreenOpenedIsNotPaid) {
    coin->OnTriggerEnter(Character(0));
    StepSeconds(0.2);
    ui->SetUIState(game::UISTATE::WIN);
    // Read 0.2 seconds after the touch, with the screen already open and the coin not yet due.
    int offered = ui->tempCoins;
    StepSeconds(1.0);
    EXPECT_EQ(ui->tempCoins, offered);
}

// The same character hitting twice gives two requests of 100, unlike the finish, which counts a
// character once. The bomb's hit adds none.
TEST_F(TriggerTest, ObstacleReactsToEveryCharacterHitOnly) {
    zv::Collision hit;
    hit.collider = &Character(0);
    obstacle->OnCollisionEnter(hit);
    obstacle->OnCollisionEnter(hit);
    zv::Collision bombHit;
    bombHit.collider = &BombBody();
    obstacle->OnCollisionEnter(bombHit);
    EXPECT_EQ(std::count(vibrator->requests.begin(), vibrator->requests.end(), 100L), 2);
}

// Entering changes the layer, the magnet and the render queue together. Leaving gives the magnet
// and the queue back, but puts the character on NonMagnetableObject.
TEST_F(TriggerTest, PortalMovesAPassingCharacterAsideWithItsMagnetOff) {
    int executable = zv::Layers::NameToLayer("ExecutableObject");
    int nonMagnetable = zv::Layers::NameToLayer("NonMagnetableObject");
    game::Kibbo& kibbo = *gm->kibbos[0];
    zv::GameObject& top = *kibbo.ro->rootObject;
    game::Magnet* own = top.GetComponentInChildren<game::Magnet>();
    // Switched on beforehand, so that the off after entering and the on after leaving are both
    // real changes.
    own->SetMagnetActive(true);
    game::BodyTag* tag = top.GetComponentInChildren<game::BodyTag>();
    // Reads the queues afresh at each call, from all materials of all mesh renderers under the
    // tag's parent, so one part of the character left behind would show.
    auto queues = [&] {
        std::vector<int> out;
        for (auto* r : tag->parent->GetComponentsInChildren<zv::MeshRenderer>()) {
            for (auto* m : r->materials())
                out.push_back(m->renderQueue);
        }
        return out;
    };
    portal->OnTriggerEnter(Character(0));
    EXPECT_EQ(top.layer(), executable);
    for (zv::Collider* c : top.GetComponentsInChildren<zv::Collider>())
        EXPECT_EQ(c->gameObject().layer(), executable);
    EXPECT_FALSE(own->isMagnetActive);
    for (int q : queues())
        EXPECT_EQ(q, game::Portal::INSIDE_QUEUE);

    portal->OnTriggerExit(Character(0));
    EXPECT_EQ(top.layer(), nonMagnetable);
    for (zv::Collider* c : top.GetComponentsInChildren<zv::Collider>())
        EXPECT_EQ(c->gameObject().layer(), nonMagnetable);
    EXPECT_TRUE(own->isMagnetActive);
    for (int q : queues())
        EXPECT_EQ(q, game::Portal::NORMAL_QUEUE);

    // Other colliders (the ground) are ignored.
    zv::Collider* ground = Environment()->transform().GetChild(1)->gameObject().GetComponent<zv::Collider>();
    portal->OnTriggerEnter(*ground);
    EXPECT_NE(ground->gameObject().layer(), executable);
}

}  // namespace
}  // namespace zvtest
