// SPDX-License-Identifier: MIT
// Particle effects simulated by the headless frame loop.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "tests/support/EngineTest.h"

namespace {

// Steps the frame loop and checks how many particles an effect holds, where they are and whether
// it is still emitting. Effect() sets a steady rate and a fixed lifetime, so the counts can be
// worked out from the time that has passed. Tests that want exact numbers first clear the effect,
// turn the rate off and use bursts or Emit instead. The last test compares an effect read every
// frame with one read only at the end, which must come out the same.
class ParticleSystemTest : public zvtest::EngineTest {
protected:
    // Both ends of the lifetime range are 1 second, so chance plays no part in when a particle
    // dies. At 50 a second, half a second gives about 25 particles.
    zv::ParticleSystem* Effect(const std::string& name, zv::Transform* parent = nullptr) {
        zv::GameObject* go = scene().CreateGameObject(name, parent);
        auto* ps = go->AddComponent<zv::ParticleSystem>();
        ps->rateOverTime = 50.0f;
        ps->startLifetime = {1.0f, 1.0f};
        return ps;
    }
};

TEST_F(ParticleSystemTest, StopEndsEmissionButLiveParticlesFinishTheirLives) {
    zv::ParticleSystem* ps = Effect("Signal");
    StepSeconds(0.5);
    ASSERT_TRUE(ps->isEmitting());
    int alive = ps->particleCount();
    EXPECT_NEAR(alive, 25, 2);

    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still playing while particles live";
    EXPECT_EQ(ps->particleCount(), alive) << "Stop clears nothing";
    // Born over the first half second with one second to live.
    StepSeconds(0.75);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), alive) << "the oldest have died, none were added";
    StepSeconds(0.5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    // An effect that has stopped and run empty can be started again.
    ps->Play();
    StepSeconds(0.2);
    EXPECT_GT(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildEffects) {
    zv::ParticleSystem* root = Effect("Bar");
    zv::ParticleSystem* child = Effect("Spark", &root->transform());
    zv::ParticleSystem* grandchild = Effect("Glow", &child->transform());
    // With this off, only the calls below decide which effects run. Stop and Clear then end
    // whatever had started before.
    for (auto* ps : {root, child, grandchild})
        ps->playOnAwake = false;
    root->Stop();
    root->Clear();
    root->Play();
    EXPECT_TRUE(child->isEmitting());
    EXPECT_TRUE(grandchild->isEmitting());
    // Passing false keeps the call to the one effect; without it the call goes down through
    // children and grandchildren.
    root->Stop(false);
    EXPECT_FALSE(root->isEmitting());
    EXPECT_TRUE(child->isEmitting());
    root->Stop();
    EXPECT_FALSE(child->isEmitting());
    EXPECT_FALSE(grandchild->isEmitting());
    child->Play(false);
    EXPECT_TRUE(child->isEmitting());
    EXPECT_FALSE(grandchild->isEmitting());
}

TEST_F(ParticleSystemTest, BurstsAndOneShotDuration) {
    zv::ParticleSystem* ps = Effect("Explosion");
    ps->Clear();
    ps->rateOverTime = 0.0f;
    ps->looping = false;
    ps->duration = 0.5f;
    // Each burst is a time in the cycle and a count. The lifetime of 2 seconds outlasts the test,
    // so the count only rises: 30 at the start, 40 once 0.25 has passed.
    ps->bursts = {{0.0f, 30}, {0.25f, 10}};
    ps->startLifetime = {2.0f, 2.0f};
    ps->Play();
    Step();
    EXPECT_EQ(ps->particleCount(), 30);
    StepSeconds(0.3);
    EXPECT_EQ(ps->particleCount(), 40);
    // About 0.6 seconds in, beyond the duration of 0.5. Emission has ended, but the 40 particles
    // live on.
    StepSeconds(0.3);
    EXPECT_FALSE(ps->isEmitting()) << "a one-shot effect stops emitting after its duration";
    EXPECT_EQ(ps->particleCount(), 40);
}

TEST_F(ParticleSystemTest, LoopingBurstsRepeatEveryCycle) {
    zv::ParticleSystem* ps = Effect("Pulse");
    ps->Clear();
    ps->rateOverTime = 0.0f;
    ps->duration = 0.5f;
    ps->bursts = {{0.1f, 5}};
    ps->startLifetime = {5.0f, 5.0f};
    ps->Play();
    // The cycle is 0.5 long, so bursts fall at 0.1, 0.6 and 1.1, making 3 * 5 = 15. The next is
    // due at 1.6, and with 5 seconds to live no particle has died.
    StepSeconds(1.45);
    EXPECT_EQ(ps->particleCount(), 15);
}

TEST_F(ParticleSystemTest, GravityColourAndSizeOverLife) {
    zv::ParticleSystem* ps = Effect("Fountain");
    ps->Clear();
    ps->rateOverTime = 0.0f;
    ps->startSpeed = {0.0f, 0.0f};
    ps->gravityModifier = 1.0f;
    // Both ends of the start colour are the same, so a random pick between them can't change the
    // result.
    ps->startColor = ps->startColor2 = {1.0f, 0.5f, 0.0f, 1.0f};
    ps->colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
    ps->sizeOverLifetime = {1.0f, 0.0f};
    ps->startSize = {2.0f, 2.0f};
    // Emit adds the particle directly, although the rate is 0. With no starting speed, only
    // gravity moves it.
    ps->Emit(1);
    StepSeconds(0.5);
    ASSERT_EQ(ps->particleCount(), 1);
    const zv::Particle& p = ps->particles()[0];
    EXPECT_LT(p.position.y, -0.9f) << "fell for half a second";
    // Half its life has passed, so alpha is halfway from 1 to 0. Green is the starting 0.5 times
    // the curve's 1, and size is the starting 2 times a factor halfway from 1 to 0, which is 1.
    EXPECT_NEAR(ps->ColorOf(p).w, 0.5f, 0.05f);
    EXPECT_NEAR(ps->ColorOf(p).y, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->SizeOf(p), 1.0f, 0.1f);
}

TEST_F(ParticleSystemTest, LocalSpaceParticlesFollowTheirObjectWorldSpaceOnesStay) {
    zv::ParticleSystem* world = Effect("World");
    zv::ParticleSystem* local = Effect("Local");
    local->simulationSpace = zv::ParticleSpace::LOCAL;
    for (auto* ps : {world, local}) {
        ps->Clear();
        ps->rateOverTime = 0.0f;
        ps->startSpeed = {0.0f, 0.0f};
        // A point shape and no speed put each particle exactly at its object, so x is 0 until
        // something moves it.
        ps->shape = zv::ParticleShape::POINT;
        ps->Emit(1);
    }
    Step();
    for (auto* ps : {world, local})
        ps->transform().SetPosition({10.0f, 0.0f, 0.0f});
    Step();
    EXPECT_NEAR(world->WorldPosition(world->particles()[0]).x, 0.0f, 1e-4f);
    // A local particle is placed through its object's present transform, so it moves along by 10;
    // the world one keeps the place where it was born.
    EXPECT_NEAR(local->WorldPosition(local->particles()[0]).x, 10.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, DisablingClearsAndPausedTimeFreezes) {
    zv::ParticleSystem* ps = Effect("Smoke");
    StepSeconds(0.2);
    int before = ps->particleCount();
    ASSERT_GT(before, 0);
    // At a time scale of 0 the frames still run but no game time passes, so nothing is born and
    // nothing ages.
    zv::Time::timeScale = 0.0f;
    StepSeconds(0.5);
    EXPECT_EQ(ps->particleCount(), before);
    zv::Time::timeScale = 1.0f;
    // Switching the object off drops the particles at once, unlike Stop, which lets them finish.
    ps->gameObject().SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->gameObject().SetActive(true);
    EXPECT_TRUE(ps->isEmitting()) << "playOnAwake starts it again";
}

TEST_F(ParticleSystemTest, NeverExceedsMaxParticles) {
    zv::ParticleSystem* ps = Effect("Storm");
    ps->rateOverTime = 10000.0f;
    ps->maxParticles = 100;
    // At this rate 5000 particles would be born in half a second, and none is old enough to die,
    // so the limit alone decides the count.
    StepSeconds(0.5);
    EXPECT_EQ(ps->particleCount(), 100);
}

// Frames nobody asks about are simulated later, from what was noted then:
// an effect read only at the end holds the very particles of one read every
// frame, though its object moved and its values changed on the way. The two
// effects emit in place and at rest, so they draw the same particles
// whatever their random numbers.
TEST_F(ParticleSystemTest, ParticlesAskedForLateAreTheOnesAskedForEveryFrame) {
    zv::GameObject* carrier = scene().CreateGameObject("Carrier");
    zv::ParticleSystem* late = Effect("Late", &carrier->transform());
    zv::ParticleSystem* watched = Effect("Watched", &carrier->transform());
    for (zv::ParticleSystem* ps : {late, watched}) {
        ps->startSpeed = {0.0f, 0.0f};
        ps->shapeRadius = 0.0f;
        ps->gravityModifier = 0.3f;
        // Below the 50 that the rate and lifetime would keep alive, so the limit comes into play
        // and the late effect must also get right which births were held back.
        ps->maxParticles = 40;
    }
    for (int frame = 0; frame < 150; ++frame) {
        // The carrier moves and turns every frame, so a particle born in world space shows which
        // frame's transform was used for it.
        carrier->transform().SetPosition({0.05f * frame, std::sin(0.1f * frame), 0.0f});
        carrier->transform().SetLocalEulerAngles({0.0f, 2.0f * frame, 0.0f});
        // Rate, gravity and space change partway. The late effect must simulate the frames before
        // this with the old values and those after it with the new ones.
        if (frame == 60) {
            for (zv::ParticleSystem* ps : {late, watched}) {
                ps->rateOverTime = 90.0f;
                ps->gravityModifier = -0.5f;
                ps->simulationSpace = zv::ParticleSpace::LOCAL;
            }
        }
        if (frame == 100) {
            for (zv::ParticleSystem* ps : {late, watched})
                ps->simulationSpace = zv::ParticleSpace::WORLD;
        }
        // The count read after each step keeps the watched effect up to date; the late one is left
        // alone.
        Step();
        (void)watched->particleCount();
    }
    // The last change came at frame 100, and frames 100 to 149 make 50. This is checked before the
    // late effect's particles are asked for, because asking makes it catch up and takes the number
    // to 0.
    EXPECT_EQ(late->deferredFrames(), 50) << "nothing asked since its values last changed";
    ASSERT_EQ(late->particleCount(), watched->particleCount());
    EXPECT_EQ(late->deferredFrames(), 0);
    ASSERT_GT(late->particleCount(), 0);
    for (size_t i = 0; i < late->particles().size(); ++i) {
        const zv::Particle& a = late->particles()[i];
        const zv::Particle& b = watched->particles()[i];
        // Compared exactly, not within a tolerance: catching up has to repeat the same steps in
        // the same order, or rounding would differ.
        EXPECT_EQ(a.position, b.position) << "particle " << i;
        EXPECT_EQ(a.velocity, b.velocity) << "particle " << i;
        EXPECT_EQ(a.age, b.age) << "particle " << i;
    }
    EXPECT_EQ(late->isEmitting(), watched->isEmitting());
}

}  // namespace
