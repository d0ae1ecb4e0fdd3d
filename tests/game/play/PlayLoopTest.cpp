// SPDX-License-Identifier: MIT
// The game manager's per-frame play loop, driven by touches on the real
// electromagnets of the shipped and test stages.
#include <gtest/gtest-spi.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/data/SoundManager.h"
#include "game/play/Bomb.h"
#include "game/play/Kibbo.h"
#include "game/play/Portal.h"
#include "game/screens/UIGameplay.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

// Drives the manager's frame loop the way a player does: a test loads a stage, puts touches on the
// screen points of its electromagnets, steps frames and reads the results. Those show up in the
// magnets themselves, the countdown, the hum, the portal's collider and the characters' own
// magnets. A touch is only acted on when frames run after it, so a step has to come between a
// touch and its check. Several tests also set the manager's or the UI's flags by hand to reach a
// state without playing up to it.
class PlayLoopTest : public PlayTest {};

TEST_F(PlayLoopTest, TwoFingersOnTwoElectromagnetsInOneFrameToggleBoth) {
    ASSERT_TRUE(LoadLevel(3));
    auto electros = ElectroMagnets();
    ASSERT_EQ(electros.size(), 2u);
    // The last argument is the finger. Both taps are queued before any step, so the loop meets
    // them in the same frame. The aim is raised by 0.75 from the electromagnet's origin.
    Tap(ScreenPointOf(electros[0]->transform().position() + glm::vec3(0, 0.75f, 0)), 0);
    Tap(ScreenPointOf(electros[1]->transform().position() + glm::vec3(0, 0.75f, 0)), 1);
    Step(2);
    EXPECT_TRUE(AllOn(*electros[0]));
    EXPECT_TRUE(AllOn(*electros[1]));
    // One vibration per magnet of each group.
    EXPECT_EQ(std::count(vibrator->requests.begin(), vibrator->requests.end(), 50L), 4);
}

TEST_F(PlayLoopTest, HeldTouchTogglesOnceAndANewTouchTogglesBack) {
    ASSERT_TRUE(LoadLevel(1));
    game::ElectroMagnet* electro = ElectroMagnets().at(0);
    glm::vec2 at = ScreenPointOf(electro->transform().position() + glm::vec3(0, 0.75f, 0));
    // The finger goes down and stays down. If each frame toggled, ten frames would bring the group
    // back to off, so finding it on shows that only the start of a touch counts.
    zv::Input::PressTouch(0, at);
    Step(10);
    EXPECT_TRUE(AllOn(*electro));
    // Sliding a held finger a little is not a new touch either, nor is lifting it below.
    zv::Input::MoveTouch(0, at + glm::vec2(3.0f, 0.0f));
    Step(5);
    EXPECT_TRUE(AllOn(*electro));
    zv::Input::ReleaseTouch(0, at);
    Step(2);
    EXPECT_TRUE(AllOn(*electro));
    TapElectroMagnet(*electro);
    EXPECT_TRUE(AllOff(*electro));
}

TEST_F(PlayLoopTest, MixedGroupFlipsEachMagnet) {
    ASSERT_TRUE(LoadLevel(1));
    game::ElectroMagnet* electro = ElectroMagnets().at(0);
    ASSERT_EQ(electro->m_magnets.size(), 2u);
    // Switching one magnet on by hand makes the group uneven. The tap inverts each magnet by
    // itself, so on and off become off and on; setting the whole group to one state would fail one
    // of the checks.
    electro->m_magnets[0]->SetMagnetActive(true);
    TapElectroMagnet(*electro);
    EXPECT_FALSE(electro->m_magnets[0]->isMagnetActive);
    EXPECT_TRUE(electro->m_magnets[1]->isMagnetActive);
}

TEST_F(PlayLoopTest, TouchesDoNothingOutsideGameplayOrOffTarget) {
    ASSERT_TRUE(LoadLevel(1));
    game::ElectroMagnet* electro = ElectroMagnets().at(0);
    // The electromagnet is tapped squarely here, so only the cleared isGameplay keeps it from
    // toggling.
    gm->isGameplay = false;
    TapElectroMagnet(*electro);
    EXPECT_TRUE(AllOff(*electro));
    EXPECT_FALSE(gm->startTimer);
    gm->isGameplay = true;
    // Now play is on again, but the touch lands on a spot with no electromagnet, which must not
    // start the timer either.
    TapWorld(glm::vec3(3.5f, 0.0f, 2.0f));
    Step(2);
    EXPECT_TRUE(AllOff(*electro));
    EXPECT_FALSE(gm->startTimer);
}

// The fixture's tap, reachable from a failure-expecting check.
class OffScreenTapTest : public PlayLoopTest {
public:
    using PlayTest::TapWorld;
};

TEST_F(OffScreenTapTest, TapsNoPlayerCouldMakeFailTheTestAndTouchNothing) {
    ASSERT_TRUE(LoadLevel(1));
    game::ElectroMagnet* electro = ElectroMagnets().at(0);
    glm::vec3 at = electro->transform().position() + glm::vec3(0.0f, 0.75f, 0.0f);
    // The statement given to EXPECT_NONFATAL_FAILURE cannot use local variables or members of the
    // test object, so both the fixture and the point are passed through statics.
    static OffScreenTapTest* self;
    static glm::vec3 point;
    self = this;
    const zv::Transform& eye = zv::Camera::main()->transform();
    // Off the screen to the side, below its bottom edge, behind the camera.
    for (glm::vec3 target :
         {at + glm::vec3(60.0f, 0.0f, 0.0f), glm::vec3(eye.position().x, 0.0f, eye.position().z - 3.0f),
          eye.position() - eye.forward() * 5.0f}) {
        point = target;
        // Passes only if the tap reports exactly one non-fatal failure containing this text. The
        // steps after it then show that no touch reached the game.
        EXPECT_NONFATAL_FAILURE(self->TapWorld(point), "no player can touch it");
        Step(2);
        EXPECT_TRUE(AllOff(*electro));
        EXPECT_FALSE(gm->startTimer);
    }
}

TEST_F(PlayLoopTest, TimerRunsAfterTheFirstToggleButNeverOnLevelOne) {
    ASSERT_TRUE(LoadLevel(1));
    game::UIGameplay* countdown = ui->uiGameplay.Get();
    ASSERT_NE(countdown, nullptr);
    // The countdown's starting value is kept, as every later check compares against it.
    float full = countdown->timer;
    ASSERT_GT(full, 0.0f);
    StepSeconds(1.0);
    EXPECT_EQ(countdown->timer, full) << "nothing runs before the first touch";

    TapElectroMagnet(*ElectroMagnets().at(0));
    EXPECT_TRUE(gm->startTimer);
    StepSeconds(2.0);
    // The timer has been started, yet the time stands still. It is the record's level that decides
    // this, not the loaded stage: raising userData.level to 2 below sets the same stage counting.
    EXPECT_EQ(countdown->timer, full) << "level 1 never counts down";

    // Half a second, well before the character can reach the finish and stop it.
    ui->userData.level = 2;
    StepSeconds(0.5);
    // The margin of 0.05 leaves room for the half second not falling exactly on a frame.
    EXPECT_NEAR(countdown->timer, full - 0.5f, 0.05f);
}

TEST_F(PlayLoopTest, TouchAfterTheAttemptIsDecidedTogglesButLeavesTheTimerStopped) {
    ASSERT_TRUE(LoadLevel(1));
    game::ElectroMagnet* electro = ElectroMagnets().at(0);
    // The electromagnet keeps its state between the two rounds: the first tap turns it on and the
    // second off. The check therefore compares with the state before the tap.
    for (bool won : {true, false}) {
        ui->isWin = won;
        ui->isLose = !won;
        // Cleared in each round, so a tap that started the timer again would show.
        gm->startTimer = false;
        bool wasOn = AllOn(*electro);
        TapElectroMagnet(*electro);
        EXPECT_NE(AllOn(*electro), wasOn);
        EXPECT_FALSE(gm->startTimer);
    }
}

TEST_F(PlayLoopTest, HumPortalAndArmingFollowTheElectromagnets) {
    // A stage with two electromagnets and a portal, so that the first one on, a second one on and
    // the last one off can be told apart.
    UseStageFiles({{5, StageText("1;Prefabs/Stage/Stage1|2;Prefabs/Ground|3;Prefabs/Kibbo|4;Prefabs/"
                                 "ElectroMagnet|12;Prefabs/Portal",
                                 {{1, {}},
                                  {2, {0, 0, 0}, {14, 1, 14}},
                                  {3, {-3, 0, -3}},
                                  {4, {-3, 0, 5}},
                                  {4, {3, 0, 5}},
                                  {12, {4, 0, -4}}})}});
    // The hum is checked through isPlaying, so the sounds are waited for before the stage is
    // loaded.
    WaitForSounds();
    ASSERT_TRUE(LoadLevel(5));
    game::SoundManager* sound = game::SoundManager::Instance();
    auto electros = ElectroMagnets();
    ASSERT_EQ(electros.size(), 2u);
    ASSERT_TRUE(gm->portal);
    ASSERT_EQ(gm->kibbos.size(), 1u);
    game::Kibbo& kibbo = *gm->kibbos[0];
    game::Magnet* own = kibbo.ro->rootObject->GetComponentInChildren<game::Magnet>();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(sound->audioSourceBGM->isPlaying());
    EXPECT_TRUE(gm->portal->capsuleCollider->enabled());

    // The portal had moved the character aside, magnet off.
    int executable = zv::Layers::NameToLayer("ExecutableObject");
    int nonMagnetable = zv::Layers::NameToLayer("NonMagnetableObject");
    // Puts the character by hand into the state described above, so that the next tap has
    // something to undo.
    kibbo.ro->rootObject->SetLayer(executable);
    own->SetMagnetActive(false);

    // Going from no electromagnet on to one starts the hum, closes the portal's collider and arms
    // the character again, with its layer changed on each collider below it too.
    TapElectroMagnet(*electros[0]);
    EXPECT_TRUE(sound->audioSourceBGM->isPlaying());
    EXPECT_FALSE(gm->portal->capsuleCollider->enabled());
    EXPECT_TRUE(own->isMagnetActive);
    EXPECT_EQ(kibbo.ro->rootObject->layer(), nonMagnetable);
    for (zv::Collider* c : kibbo.ro->rootObject->GetComponentsInChildren<zv::Collider>()) {
        EXPECT_EQ(c->gameObject().layer(), nonMagnetable);
    }

    // A second one on changes nothing here; the first one off leaves the hum on.
    own->SetMagnetActive(false);
    TapElectroMagnet(*electros[1]);
    EXPECT_FALSE(own->isMagnetActive);
    TapElectroMagnet(*electros[0]);
    EXPECT_TRUE(sound->audioSourceBGM->isPlaying());
    EXPECT_FALSE(gm->portal->capsuleCollider->enabled());

    // With the last one off, the hum stops and the portal's collider is back.
    TapElectroMagnet(*electros[1]);
    EXPECT_FALSE(sound->audioSourceBGM->isPlaying());
    EXPECT_TRUE(gm->portal->capsuleCollider->enabled());

    // A finished character is not re-armed.
    kibbo.ro->isFinish = true;
    // This again goes from none on to one, the step that armed the character before. The hum
    // starts, but isFinish keeps its magnet off.
    TapElectroMagnet(*electros[1]);
    EXPECT_TRUE(sound->audioSourceBGM->isPlaying());
    EXPECT_FALSE(own->isMagnetActive);
}

TEST_F(PlayLoopTest, BombFreeRetryLoadsWithTheBombsHidden) {
    // Has to be set before the load, which reads it and clears it at its end. The second load,
    // with the flag down, shows the bomb again.
    gm->isBomb = true;
    ASSERT_TRUE(LoadLevel(3));
    // A hidden bomb is still in the manager's list; only its object is inactive.
    ASSERT_EQ(gm->bombs.size(), 1u);
    EXPECT_FALSE(gm->bombs[0]->gameObject().activeSelf());
    EXPECT_FALSE(gm->isBomb) << "cleared at the end of the load";
    ASSERT_TRUE(LoadLevel(3));
    ASSERT_EQ(gm->bombs.size(), 1u);
    EXPECT_TRUE(gm->bombs[0]->gameObject().activeSelf());
}

}  // namespace
}  // namespace zvtest
