// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

using zvtest::PhysicsTest;
using Lines = std::vector<std::string>;

// Checks which contact callbacks are sent, to whom and in which step. Tests attach a ContactLog
// with Listen, advance the scene, and compare the lines from TakeContacts, which also empties the
// log, so each check covers only what happened since the last one. SetUpPassage and StepBallTo
// share the zone and ball members for the tests that send a ball through a trigger. Other tests
// build their own scenes to cover static overlaps, collisions, layers, collider swaps and
// callbacks that change the scene.
class ContactTest : public PhysicsTest {
protected:
    // A zone at x = 0 and a ball on its way through it along +x.
    void SetUpPassage() {
        // The zone spans x from -1 to 1, so a ball of radius 0.25 overlaps it while its centre is
        // between about -1.25 and 1.25.
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, false);
        zone->GetComponent<zv::BoxCollider>()->isTrigger = true;
        Listen(zone);
        ball = Sphere("Ball", {-3, 0, 0}, 0.25f, true);
        Listen(ball);
        ballBody = ball->GetComponent<zv::Rigidbody>();
        // Without gravity the ball keeps to the x axis and passes through the middle of the zone.
        ballBody->useGravity = false;
        ballBody->SetVelocity({5, 0, 0});
    }
    // Steps until the ball's centre passes x.
    void StepBallTo(float x) {
        // The step limit turns a ball that never arrives into a failure instead of an endless
        // loop.
        ASSERT_TRUE(StepUntil([&] { return ballBody->position().x >= x; }, 600));
    }
    zv::GameObject* zone = nullptr;
    zv::GameObject* ball = nullptr;
    zv::Rigidbody* ballBody = nullptr;
};

TEST_F(ContactTest, TriggerReportsEnterThenExitToBothSides) {
    SetUpPassage();
    // The ball's leading edge is near -1.25 here, still short of the zone's face at -1.
    StepBallTo(-1.5f);
    EXPECT_EQ(TakeContacts(), Lines{});
    StepBallTo(0.0f);
    EXPECT_EQ(TakeContacts(), (Lines{"Ball trigger enter Zone", "Zone trigger enter Ball"}));
    // The centre is at the far face but the trailing edge is near 0.75, so the overlap goes on and
    // no exit is due yet.
    StepBallTo(1.0f);
    EXPECT_EQ(TakeContacts(), Lines{});
    StepBallTo(1.5f);
    EXPECT_EQ(TakeContacts(), (Lines{"Ball trigger exit Zone", "Zone trigger exit Ball"}));
    // More steps after the exit, to catch a late or repeated report.
    StepFixed(20);
    EXPECT_EQ(TakeContacts(), Lines{});
    // Passed through untouched.
    EXPECT_NEAR(ballBody->velocity().x, 5.0f, 1e-4f);
}

TEST_F(ContactTest, DisablingInsideDropsTheOverlapAndEnablingReportsItAgain) {
    SetUpPassage();
    // Slower than in the passage setup, so the ball is still inside the zone after the steps with
    // the collider off.
    ballBody->SetVelocity({2, 0, 0});
    StepBallTo(-0.5f);
    ASSERT_EQ(TakeContacts().size(), 2u);
    auto* zoneCollider = zone->GetComponent<zv::BoxCollider>();
    // Turning the collider off forgets the overlap without an exit. Turning it on again therefore
    // counts as a new enter, though the ball has not left.
    zoneCollider->SetEnabled(false);
    StepFixed(5);
    EXPECT_EQ(TakeContacts(), Lines{});
    zoneCollider->SetEnabled(true);
    StepFixed(1);
    EXPECT_EQ(TakeContacts(), (Lines{"Ball trigger enter Zone", "Zone trigger enter Ball"}));
    StepBallTo(1.5f);
    EXPECT_EQ(TakeContacts(), (Lines{"Ball trigger exit Zone", "Zone trigger exit Ball"}));
}

TEST_F(ContactTest, DestroyingInsideGivesNoExit) {
    SetUpPassage();
    StepBallTo(0.0f);
    TakeContacts();
    // The ball's body goes with it, so ballBody must not be used past this point.
    scene().Destroy(ball);
    StepFixed(10);
    EXPECT_EQ(TakeContacts(), Lines{});
}

TEST_F(ContactTest, TriggersSeeStaticCollidersAndOtherTriggers) {
    // A local that hides the member of the same name; this test does not call SetUpPassage.
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, false);
    zone->GetComponent<zv::BoxCollider>()->isTrigger = true;
    Listen(zone);
    Box("Wall", {0.5f, 0, 0}, {0.2f, 1, 1}, false);
    auto* other = Box("OtherZone", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    other->GetComponent<zv::BoxCollider>()->isTrigger = true;
    StepFixed(1);
    auto lines = TakeContacts();
    // Only the zone has a listener, so each overlap gives one line. The wall and the other zone
    // are apart: one starts at x = 0.4, the other ends at -0.25.
    EXPECT_EQ(lines, (Lines{"Zone trigger enter OtherZone", "Zone trigger enter Wall"}));
}

// Overlaps between things no solver moves are worked out only while they
// move, so a long still overlap must still end and begin again at the step
// code moves one side: away and back to the very same pose (the broadphase
// pair made anew), or just clear of the zone (the pair kept, the contact gone).
TEST_F(ContactTest, StillOverlapsEndAndBeginWhenCodeMovesEitherSide) {
    struct Case {
        const char* what;
        bool moveZone;
        // Puts the trigger on a child of a kinematic body, so the overlap moves with the body and
        // not with a static collider.
        bool zoneRides;
        glm::vec3 away;
    };
    const Case cases[] = {
        {"the wall, far away", false, false, {30, 0, 0}},
        {"the wall, just clear", false, false, {0.15f, 0, 0}},
        {"the zone, far away", true, false, {-30, 0, 0}},
        {"a zone riding on a kinematic body, far away", true, true, {-30, 0, 0}},
        {"a zone riding on a kinematic body, just clear", true, true, {-0.15f, 0, 0}},
    };
    // Each case on a row of its own, clear of the ones before.
    float row = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row += 10.0f;
        zv::GameObject* zone = nullptr;
        if (c.zoneRides) {
            zone = scene().CreateGameObject("Zone");
            zone->transform().SetPosition({0, 0, row});
            auto* rb = zone->AddComponent<zv::Rigidbody>();
            rb->isKinematic = true;
            // The listener sits on the parent that holds the body, so the line names Zone and not
            // ZoneShape.
            Box("ZoneShape", {0, 0, row}, {1, 1, 1}, false, &zone->transform())
                ->GetComponent<zv::BoxCollider>()
                ->isTrigger = true;
        } else {
            zone = Box("Zone", {0, 0, row}, {1, 1, 1}, false);
            zone->GetComponent<zv::BoxCollider>()->isTrigger = true;
        }
        Listen(zone);
        // The wall spans 0.4 to 0.8 and the zone ends at 0.5, an overlap of 0.1. The just clear
        // cases move one side by 0.15, which leaves a gap of only 0.05.
        auto* wall = Box("Wall", {0.6f, 0, row}, {0.4f, 1, 1}, false);
        zv::GameObject* moved = c.moveZone ? zone : wall;
        glm::vec3 home = moved->transform().position();
        StepFixed(1);
        EXPECT_EQ(TakeContacts(), Lines{"Zone trigger enter Wall"});
        // A long still stretch must not repeat the enter, and must not lose track of the overlap
        // either.
        StepFixed(30);
        EXPECT_EQ(TakeContacts(), Lines{});
        moved->transform().SetPosition(home + c.away);
        // A single step, so the exit has to come at once and not some steps after the move.
        StepFixed(1);
        EXPECT_EQ(TakeContacts(), Lines{"Zone trigger exit Wall"});
        StepFixed(30);
        EXPECT_EQ(TakeContacts(), Lines{});
        moved->transform().SetPosition(home);
        StepFixed(1);
        EXPECT_EQ(TakeContacts(), Lines{"Zone trigger enter Wall"});
        StepFixed(30);
        EXPECT_EQ(TakeContacts(), Lines{});
    }
}

TEST_F(ContactTest, CollisionEnterOncePerTouch) {
    auto* ground = Ground();
    Listen(ground);
    auto* box = Box("Box", {0, 2, 0}, {1, 1, 1}, true);
    auto* listener = Listen(box);
    StepFixed(150);
    EXPECT_EQ(TakeContacts(), (Lines{"Box collision enter Ground", "Ground collision enter Box"}));
    EXPECT_EQ(listener->last.collider, ground->GetComponent<zv::BoxCollider>());
    // The ground has a collider but no Rigidbody, so the collision names no body.
    EXPECT_EQ(listener->last.rigidbody(), nullptr);
    EXPECT_EQ(listener->last.gameObject(), ground);
    // A drop of 1.5 units at 9.81 gives about 5.4 downwards, so the bound of 3 leaves a wide
    // margin.
    EXPECT_LT(listener->last.relativeVelocity.y, -3.0f);
    // Seen from the box, the normal points up out of the ground.
    EXPECT_GT(listener->last.normal.y, 0.9f);
    EXPECT_NEAR(listener->last.contactPoint.y, 0.0f, 0.05f);
    // Lifted clear and dropped again: a second touch.
    box->GetComponent<zv::Rigidbody>()->SetVelocity({0, 6, 0});
    StepFixed(150);
    EXPECT_EQ(TakeContacts(), (Lines{"Box collision enter Ground", "Ground collision enter Box"}));
}

TEST_F(ContactTest, ChildColliderReportsToItsOwnObjectAndTheBodyObject) {
    Ground();
    auto* body = scene().CreateGameObject("Body");
    body->transform().SetPosition({0, 2, 0});
    body->AddComponent<zv::Rigidbody>();
    Listen(body);
    // The body has no collider and the foot no Rigidbody, so one contact must reach both objects:
    // the one with the shape and the one with the body.
    auto* foot = Box("Foot", {0, 1.5f, 0}, {1, 0.2f, 1}, false, &body->transform());
    Listen(foot);
    StepFixed(100);
    EXPECT_EQ(TakeContacts(), (Lines{"Body collision enter Ground", "Foot collision enter Ground"}));
    EXPECT_EQ(foot->GetComponent<zv::BoxCollider>()->attachedRigidbody(),
              body->GetComponent<zv::Rigidbody>());
}

TEST_F(ContactTest, LayerMatrixDecidesContactsAndRelayeringActsNextStep) {
    int magnet = zv::Layers::NameToLayer("Magnet");
    int ground = zv::Layers::NameToLayer("Ground");
    // Both names must give a real layer before they are used as indices into the matrix.
    ASSERT_GE(magnet, 0);
    ASSERT_GE(ground, 0);
    zv::Layers::SetCollision(magnet, ground, false);
    auto* floor = Ground();
    floor->SetLayer(ground);
    auto* ghost = Box("Ghost", {0, 2, 0}, {1, 1, 1}, true);
    ghost->SetLayer(magnet);
    // Keeps its default layer, so it shows that the floor still holds bodies outside the disabled
    // pair.
    auto* solid = Box("Solid", {3, 2, 0}, {1, 1, 1}, true);
    StepFixed(100);
    EXPECT_LT(ghost->transform().position().y, -2.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.03f);
    // Re-layered while resting: it drops through from the next step on.
    solid->SetLayer(magnet);
    StepFixed(60);
    EXPECT_LT(solid->transform().position().y, -1.0f);
}

TEST_F(ContactTest, SkinSwappedUnderAMovingBodyKeepsColliding) {
    Ground();
    Box("Wall", {4, 1, 0}, {1, 2, 4}, false);
    auto* body = scene().CreateGameObject("Player");
    body->transform().SetPosition({0, 0.5f, 0});
    auto* rb = body->AddComponent<zv::Rigidbody>();
    // Keeps the body upright, so its height and its distance to the wall can be compared with
    // simple sums.
    rb->freezeRotation = true;
    auto* skin = Box("SkinA", {0, 0.5f, 0}, {1, 1, 1}, false, &body->transform());
    Listen(body);
    StepFixed(10);
    rb->SetVelocity({3, 0, 0});
    StepFixed(10);
    scene().Destroy(skin);
    // Runs a frame between the old skin and the new one, so the same moving body has to carry on
    // after losing its only collider.
    Step();
    auto* newSkin = scene().CreateGameObject("SkinB", &body->transform());
    newSkin->transform().SetLocalPosition({0, 0, 0});
    auto* capsule = newSkin->AddComponent<zv::CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 1.0f;
    for (int i = 0; i < 100; ++i) {
        // Pushed at each step so that friction cannot stop the body before it reaches the wall.
        rb->AddForce({20, 0, 0});
        StepFixed(1);
    }
    // Standing on the ground and stopped by the wall, with the new skin.
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.05f);
    // The wall's centre at 4, less its half width 0.5, less the capsule radius 0.5, gives 3 as the
    // stopping point; 0.05 is slack. The next check shows that the body got there at all.
    EXPECT_LT(body->transform().position().x, 4.0f - 0.5f - 0.5f + 0.05f);
    EXPECT_GT(body->transform().position().x, 2.5f);
    auto lines = TakeContacts();
    // Searches the log instead of comparing it whole, because touches with the ground are logged
    // too.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Player collision enter Wall"), lines.end());
}

// Callbacks that rebuild the scene while contacts are being reported.
class Reshaper : public zv::Component {
public:
    int enters = 0;
    void OnTriggerEnter(zv::Collider& other) override {
        ++enters;
        zv::Destroy(&other.gameObject());
        auto* spawned = gameObject().scene().CreateGameObject("Spawned");
        spawned->AddComponent<zv::SphereCollider>()->radius = 0.5f;
        spawned->AddComponent<zv::Rigidbody>()->useGravity = false;
        gameObject().SetLayer(zv::Layers::NameToLayer("Trigger"));
        // True on the first enter and false from the second on, so the collider turns itself off
        // while enters of the same step are still being reported.
        GetComponent<zv::Collider>()->SetEnabled(enters < 2);
    }
};

TEST_F(ContactTest, CallbacksMayCreateDestroyAndRelayer) {
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, false);
    zone->GetComponent<zv::BoxCollider>()->isTrigger = true;
    auto* reshaper = zone->AddComponent<Reshaper>();
    for (int i = 0; i < 3; ++i) {
        // The balls sit at heights 0, 0.2 and 0.4, inside the zone from the start, so their three
        // enters fall due in the same step.
        Sphere("Ball" + std::to_string(i), {0, 0.2f * i, 0}, 0.25f, true);
    }
    StepFixed(1);
    // The first enter disabled nothing; the second disabled the zone, so the third ball goes unreported.
    EXPECT_EQ(reshaper->enters, 2);
    // The spawned spheres and the remaining ball must not add enters once the zone is disabled.
    StepFixed(5);
    EXPECT_EQ(reshaper->enters, 2);
    EXPECT_EQ(zone->layer(), zv::Layers::NameToLayer("Trigger"));
    EXPECT_TRUE(scene().Find("Spawned"));
}

}  // namespace
