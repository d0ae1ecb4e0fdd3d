// SPDX-License-Identifier: MIT
// One fixed step of the same scene, through our physics layer and through
// bare Bullet: N boxes resting in a grid on a ground box, kept awake so
// every step does the full work.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// Sets the cost of the engine's physics layer against Bullet alone on matching scenes. Both
// benchmarks place their boxes with the same grid function, turn sleeping off, run these untimed
// steps so the stacks come to rest, and then time single steps of the same length. The bare
// version copies gravity, solver and sleep settings from the engine's world, so a change to those
// reaches both sides; sizes, friction and damping are written out by hand and have to be kept in
// step.
constexpr int SETTLE_STEPS = 60;

// Fills layers of 8 x 8, with 0.5 between unit boxes sideways and 0.01 between layers so that none
// start out overlapping. Box 75 is in the second layer at (4.5, 1.51, 1.5).
glm::vec3 GridPosition(int i) {
    int side = 8;
    return {static_cast<float>(i % side) * 1.5f, 0.5f + static_cast<float>(i / (side * side)) * 1.01f,
            static_cast<float>((i / side) % side) * 1.5f};
}

void OurLayer(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    zv::Engine engine(zv::EngineOptions{});
    zv::Scene& scene = engine.scene();
    auto* ground = scene.CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<zv::BoxCollider>()->size = {100, 1, 100};
    std::vector<zv::Rigidbody*> bodies;
    for (int i = 0; i < count; ++i) {
        auto* o = scene.CreateGameObject("Box");
        o->transform().SetPosition(GridPosition(i));
        o->AddComponent<zv::BoxCollider>();
        bodies.push_back(o->AddComponent<zv::Rigidbody>());
    }
    auto& world = scene.GetSystem<zv::PhysicsWorld>();
    // Comes before the loop below, which reaches into each component's Bullet body.
    world.Sync();
    for (auto* rb : bodies)
        rb->bulletBody()->setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < SETTLE_STEPS; ++i)
        world.FixedStep();
    for (auto _ : state)
        world.FixedStep();
    state.counters["bodies"] = count;
}

void BareBullet(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    // This engine is never stepped; it only supplies the settings.
    zv::Engine engine(zv::EngineOptions{});
    // The same world settings our layer reads.
    zv::PhysicsSettings settings = engine.scene().GetSystem<zv::PhysicsWorld>().settings();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four objects above, so they are declared first and outlive
    // it.
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(settings.gravity.x, settings.gravity.y, settings.gravity.z));
    world.getSolverInfo().m_numIterations = settings.solverIterations;
    if (settings.twoFrictionDirections)
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;

    // Bullet takes half extents: this is the 100 x 1 x 100 ground of OurLayer, its top at y = 0
    // once placed.
    btBoxShape groundShape(btVector3(50, 0.5f, 50));
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &groundShape);
    groundInfo.m_friction = std::sqrt(0.5f);
    btRigidBody groundBody(groundInfo);
    groundBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addRigidBody(&groundBody);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    // Worked out once, as all boxes are alike: 1/12 * (1 + 1) = 1/6 about each axis. Left at its
    // default of zero, the inertia would keep the boxes from rotating.
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < count; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        // Our layer averages the two frictions (0.5 and 0.5); Bullet multiplies them.
        info.m_friction = std::sqrt(0.5f);
        auto body = std::make_unique<btRigidBody>(info);
        glm::vec3 p = GridPosition(i);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        body->setDamping(0.0f, 0.05f);
        body->setSleepingThresholds(settings.sleepLinearVelocity, settings.sleepAngularVelocity);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    float dt = zv::Time::fixedDeltaTime;
    // With 0 as the substep limit Bullet takes exactly one step of dt, with no accumulated time or
    // interpolation, which is what one FixedStep is compared with.
    for (int i = 0; i < SETTLE_STEPS; ++i)
        world.stepSimulation(dt, 0);
    for (auto _ : state)
        world.stepSimulation(dt, 0);
    // The bodies are declared after the world and so destroyed before it; taking them out first
    // leaves it no dangling pointers for its own destructor.
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    world.removeRigidBody(&groundBody);
    state.counters["bodies"] = count;
}

// Both take the same counts, so the rows pair up; 200 boxes make three full layers of 64 and 8
// more on top.
BENCHMARK(OurLayer)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareBullet)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
