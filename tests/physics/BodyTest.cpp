// SPDX-License-Identifier: MIT
#include <cstring>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/resources/Template.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

using zvtest::PhysicsTest;

// Checks how rigid bodies answer forces, transform edits, constraints, templates and settings.
// Most tests build a small scene with the helpers, advance physics with StepFixed, and compare the
// resulting pose or velocity with a value worked out by hand. FloatingBox supplies bodies free of
// gravity and angular drag, while RunPile records a whole simulation so that two runs can be
// compared bit for bit. Forces last for one step, so tests that need a steady push apply it again
// before each StepFixed.
class BodyTest : public PhysicsTest {
protected:
    // A unit box at (0, 5, 0) with nothing slowing its spin or pulling it down, so changes in
    // motion come from what the test applies. Two boxes made this way start in the same place, and
    // callers move one aside to keep them from colliding.
    zv::Rigidbody* FloatingBox(const std::string& name = "Box") {
        auto* rb = Box(name, {0, 5, 0}, {1, 1, 1}, true)->GetComponent<zv::Rigidbody>();
        rb->useGravity = false;
        rb->angularDrag = 0.0f;
        return rb;
    }
};

TEST_F(BodyTest, ForceAtAPointOffTheCentreTurnsTheBody) {
    auto* centred = FloatingBox("Centred");
    auto* offCentre = FloatingBox("OffCentre");
    offCentre->transform().SetPosition({5, 5, 0});
    Step();
    centred->AddForceAtPosition({0, 0, 10}, centred->centerOfMassWorld());
    // Pushing +z at a point to the right (+x) of the centre turns it about -y.
    offCentre->AddForceAtPosition({0, 0, 10}, offCentre->centerOfMassWorld() + glm::vec3(0.5f, 0, 0));
    StepFixed(1);
    EXPECT_FLOAT_EQ(glm::length(centred->angularVelocity()), 0.0f);
    // Torque is the arm crossed with the force: (0.5, 0, 0) x (0, 0, 10) = (0, -5, 0). Only y is
    // set and it is negative, which is why x is expected to stay near zero.
    EXPECT_LT(offCentre->angularVelocity().y, -0.1f);
    EXPECT_NEAR(offCentre->angularVelocity().x, 0.0f, 1e-6f);
    // The same push moves both centres alike.
    EXPECT_NEAR(offCentre->velocity().z, centred->velocity().z, 1e-5f);
    EXPECT_GT(centred->velocity().z, 0.0f);
}

TEST_F(BodyTest, ForceActsPerStepAndIsClearedAfterIt) {
    auto* once = FloatingBox("Once");
    auto* twice = FloatingBox("Twice");
    twice->transform().SetPosition({5, 5, 0});
    Step();
    // The force is given again before each step because a step uses it up.
    for (int i = 0; i < 20; ++i) {
        once->AddForce({1, 0, 0});
        twice->AddForce({1, 0, 0});
        StepFixed(1);
    }
    float v20 = once->velocity().x;
    // F dt / m per step, not an impulse.
    EXPECT_NEAR(v20, 20 * zv::Time::fixedDeltaTime * 1.0f, 1e-4f);
    // Only the second box is pushed for these 20 steps, so it should reach twice the speed while
    // the first one coasts.
    for (int i = 0; i < 20; ++i) {
        twice->AddForce({1, 0, 0});
        StepFixed(1);
    }
    EXPECT_NEAR(twice->velocity().x, 2.0f * v20, 1e-4f);
    // No force asked for: the body keeps its speed.
    EXPECT_FLOAT_EQ(once->velocity().x, v20);
}

TEST_F(BodyTest, AForceWakesASleepingBody) {
    Ground();
    auto* rb = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, true)->GetComponent<zv::Rigidbody>();
    // The body has to be asleep before the push, or the test would not show any waking. The wait
    // gives up after 600 steps.
    ASSERT_TRUE(StepUntil([&] { return rb->IsSleeping(); }, 600));
    glm::vec3 before = rb->position();
    for (int i = 0; i < 10; ++i) {
        rb->AddForceAtPosition({0, 0, 100}, rb->centerOfMassWorld());
        StepFixed(1);
    }
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(rb->position().z, before.z + 0.05f);
}

TEST_F(BodyTest, PoseIsWrittenBackUnderAScaledRotatedParent) {
    Ground();
    auto* parent = scene().CreateGameObject("Parent");
    parent->transform().SetPosition({3, 1, -2});
    parent->transform().SetEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    // The position is in world space even with a parent, so the box starts 3 units above the
    // parent, while its size is still scaled by the parent.
    auto* box = Box("Box", {3, 4, -2}, {0.5f, 0.5f, 0.5f}, true, &parent->transform());
    auto* rb = box->GetComponent<zv::Rigidbody>();
    StepFixed(30);
    glm::vec3 world = box->transform().position();
    EXPECT_LT(world.y, 4.0f - 0.5f);
    // The body works in world space and the transform stores a local pose, so this compares the
    // two after the trip through the parent's rotation and scale.
    EXPECT_NEAR(glm::distance(world, rb->position()), 0.0f, 1e-4f);
    // Falls straight down whatever the parent's rotation.
    EXPECT_NEAR(world.x, 3.0f, 1e-3f);
    EXPECT_NEAR(world.z, -2.0f, 1e-3f);
    // The box is 0.5 * 2 = 1 unit big in the world: it rests at y = 0.5.
    StepFixed(200);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.03f);
}

TEST_F(BodyTest, MovingTheTransformTeleportsTheBody) {
    auto* rb = FloatingBox();
    rb->SetVelocity({1, 0, 0});
    StepFixed(5);
    rb->transform().SetPosition({-10, 2, 3});
    StepFixed(1);
    // The teleport replaces the position but keeps the velocity: one step at speed 1 adds one
    // fixedDeltaTime to -10, and the five steps before it leave no trace.
    EXPECT_NEAR(rb->position().x, -10.0f + 1.0f * zv::Time::fixedDeltaTime, 1e-4f);
    EXPECT_NEAR(rb->position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->transform().position().z, 3.0f, 1e-5f);
}

TEST_F(BodyTest, KinematicBodyFollowsMovePositionAndPushes) {
    Ground();
    auto* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, true)->GetComponent<zv::Rigidbody>();
    pusher->isKinematic = true;
    auto* pushed = Box("Pushed", {0, 0.5f, 0}, {1, 1, 1}, true)->GetComponent<zv::Rigidbody>();
    StepFixed(5);
    for (int i = 0; i < 50; ++i) {
        // The target is relative to the current position, so 50 steps of 0.05 carry the pusher
        // from -2 to -2 + 2.5 = 0.5.
        pusher->MovePosition(pusher->position() + glm::vec3(0.05f, 0, 0));
        StepFixed(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-3f);
    // The pusher's front face ends at 0.5 + 0.5 = 1, well past the other box's starting centre at
    // 0, so that box must have been shoved along.
    EXPECT_GT(pushed->position().x, 0.9f);
}

TEST_F(BodyTest, FrozenAxesStayPut) {
    auto* rb = FloatingBox();
    rb->constraints = zv::RigidbodyConstraints::FREEZE_POSITION_X | zv::RigidbodyConstraints::FREEZE_ROTATION;
    Step();
    for (int i = 0; i < 10; ++i) {
        // The point lies 0.5 along z from the centre, giving a torque of (0, 0, 0.5) x (5, 5, 0) =
        // (-2.5, 2.5, 0). Without the rotation freeze the body would spin; y is left free and must
        // still move.
        rb->AddForceAtPosition({5, 5, 0}, rb->centerOfMassWorld() + glm::vec3(0, 0, 0.5f));
        StepFixed(1);
    }
    EXPECT_FLOAT_EQ(rb->position().x, 0.0f);
    EXPECT_GT(rb->position().y, 5.0f);
    EXPECT_FLOAT_EQ(glm::length(rb->angularVelocity()), 0.0f);
}

TEST_F(BodyTest, CentreOfMassFollowsTheColliders) {
    auto* o = scene().CreateGameObject("Body");
    auto* a = o->AddComponent<zv::BoxCollider>();
    // Shifts the shape but not the object, so the centre of mass goes to (1, 0, 0) while the
    // body's position stays at the origin.
    a->center = {1, 0, 0};
    auto* rb = o->AddComponent<zv::Rigidbody>();
    rb->useGravity = false;
    StepFixed(1);
    EXPECT_NEAR(glm::distance(rb->centerOfMassWorld(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(rb->position()), 0.0f, 1e-5f);
}

// The pose of every body after each step, as raw bytes.
std::vector<float> RunPile(zv::Scene& scene, int steps, const std::function<void(int)>& stepFixed) {
    auto* ground = scene.CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<zv::BoxCollider>()->size = {40, 1, 40};
    std::vector<zv::Rigidbody*> bodies;
    for (int i = 0; i < 24; ++i) {
        auto* o = scene.CreateGameObject("Body" + std::to_string(i));
        // Staggered columns with rising height, so the bodies fall onto one another. Body 5, for
        // example, starts at x = 1 * 0.7 - 1 = -0.3, y = 1 + 4.5 = 5.5 and z = 2 * 0.45 = 0.9.
        o->transform().SetPosition({(i % 4) * 0.7f - 1.0f, 1.0f + i * 0.9f, (i % 3) * 0.45f});
        o->transform().SetEulerAngles({i * 7.0f, i * 13.0f, i * 3.0f});
        // Cycles through sphere, box and capsule, eight of each, so that different shape pairs
        // meet in the pile.
        if (i % 3 == 0) {
            o->AddComponent<zv::SphereCollider>()->radius = 0.4f;
        } else if (i % 3 == 1) {
            o->AddComponent<zv::BoxCollider>()->size = {0.8f, 0.5f, 0.6f};
        } else {
            // Capsules are bodies 2, 5, 8 and so on; odd ones get direction 0 and even ones 2.
            o->AddComponent<zv::CapsuleCollider>()->direction = i % 2 ? 0 : 2;
        }
        auto* rb = o->AddComponent<zv::Rigidbody>();
        rb->mass = 1.0f + i * 0.1f;
        bodies.push_back(rb);
    }
    std::vector<float> poses;
    for (int s = 0; s < steps; ++s) {
        if (s == 100)
            bodies[5]->AddForceAtPosition({30, 0, 0}, bodies[5]->position() + glm::vec3(0, 0.3f, 0));
        stepFixed(1);
        for (auto* rb : bodies) {
            glm::vec3 p = rb->position();
            glm::quat q = rb->rotation();
            // Seven floats per body and 24 bodies make 168 per step, stored step after step. Index
            // 1 is therefore the height of body 0 after the first step, and size - 168 + 1 is its
            // height after the last.
            poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    }
    return poses;
}

TEST_F(BodyTest, SameSceneTwiceGivesBitIdenticalPoses) {
    auto first = RunPile(scene(), 1000, [this](int n) { StepFixed(n); });
    // Rebuilds the fixture by hand so the second run starts from a fresh scene. Pointers into the
    // first scene must not be used after this, which is why scene() is called again.
    TearDown();
    SetUp();
    auto second = RunPile(scene(), 1000, [this](int n) { StepFixed(n); });
    // Checked first because memcmp reads first.size() floats from both arrays.
    ASSERT_EQ(first.size(), second.size());
    // Compares bits, not values, so even 0.0 against -0.0 counts as a difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The pile actually moved (it is not a scene at rest from the start).
    EXPECT_NE(first[1], first[first.size() - 7 * 24 + 1]);
}

TEST_F(BodyTest, TemplatesSetBodyAndColliderFields) {
    const char* text = R"({
      "name": "Crate",
      "components": [
        {"type": "Rigidbody", "mass": 3, "useGravity": false,
         "constraints": ["FREEZE_POSITION_Y", "FREEZE_ROTATION"]},
        {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0], "friction": 0.2, "isTrigger": false}
      ],
      "children": [
        {"name": "Handle", "components": [{"type": "CapsuleCollider", "radius": 0.1, "height": 1, "direction": 0}]}
      ]
    })";
    auto prefab = zv::Template::Parse("Test/Crate", text);
    ASSERT_TRUE(prefab);
    auto* crate = zv::Instantiate(*prefab);
    ASSERT_TRUE(crate);
    auto* rb = crate->GetComponent<zv::Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_FLOAT_EQ(rb->mass, 3.0f);
    EXPECT_FALSE(rb->useGravity);
    // The list of names in the template is combined into one set of flags.
    EXPECT_EQ(rb->constraints,
              zv::RigidbodyConstraints::FREEZE_POSITION_Y | zv::RigidbodyConstraints::FREEZE_ROTATION);
    auto* box = crate->GetComponent<zv::BoxCollider>();
    EXPECT_EQ(box->size, glm::vec3(2, 1, 1));
    EXPECT_FLOAT_EQ(box->friction, 0.2f);
    auto* capsule = crate->transform().Find("Handle")->gameObject().GetComponent<zv::CapsuleCollider>();
    ASSERT_TRUE(capsule);
    // The child has no Rigidbody of its own, so its collider belongs to the body on the parent.
    EXPECT_EQ(capsule->attachedRigidbody(), rb);
    EXPECT_EQ(capsule->direction, 0);
}

TEST_F(BodyTest, BadSettingsFileKeepsDefaults) {
    auto file = dataDir / "Physics.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(file)
        << R"({"gravity": [0, "down", 0], "solverIterations": 4, "twoFrictionDirections": 1})";
    auto settings = zv::PhysicsSettings::Load(file.string());
    // One bad element rejects the whole vector, while the valid solverIterations in the same file
    // is still taken.
    EXPECT_EQ(settings.gravity, glm::vec3(0, -9.81f, 0));
    EXPECT_EQ(settings.solverIterations, 4);
    EXPECT_TRUE(settings.twoFrictionDirections);
    EXPECT_TRUE(log->Contains("gravity"));
    // Opening the stream again replaces the old content. Nothing can be parsed now, so the result
    // is the default 10 and not the 4 loaded before.
    std::ofstream(file) << "{ not json";
    EXPECT_EQ(zv::PhysicsSettings::Load(file.string()).solverIterations, 10);
}

}  // namespace
