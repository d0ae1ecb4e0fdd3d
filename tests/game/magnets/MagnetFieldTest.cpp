// SPDX-License-Identifier: MIT
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetField.h"
#include "game/play/GameManager.h"
#include "tests/support/EngineTest.h"

namespace {

using game::Magnet;
using game::MagnetField;
using game::Pole;
using zv::Ref;

// Checks the force rule of the magnet field, first as plain numbers and then through the physics.
// Helpers create magnets and append them to one list, and ForceOn asks the field for the total on
// a single receiver, so most tests need no simulation step. The later tests hand the same list to
// the game manager, with its length, and run fixed steps to see the bodies move. The order of
// creation is the order in the list, and both the weighting of the partners and the tests with
// fixed indexes depend on it.
constexpr float G = MagnetField::GILBERT_CONSTANT;

// Size of one weighted pair term: the strengths enter squared.
double TermSize(double permeability, double a, double b) {
    // The pair force carries a * b once, and the weighting multiplies by it again. Strengths of
    // 4.5 and 20 give 90 squared, 8100, times permeability over G. Computed in double, so the
    // reference is more exact than the float result under test.
    return permeability * (a * b) * (a * b) / G;
}

// Builds magnets the way stages hold them: each under its own owner object
// (characters: a body on the owner, the magnet on a "MagnetableObject"
// child), so that only magnets of one owner share a parent.
class MagnetFieldTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Permeability and MaxForce keep their defaults unless a test sets them, and the expected
        // values below count on 0.05 and 10000.
        field = scene().CreateGameObject("MagnetField")->AddComponent<MagnetField>();
    }

    Magnet* Character(const glm::vec3& at, float strength, Pole pole = Pole::North) {
        zv::GameObject* owner = scene().CreateGameObject("Character");
        owner->transform().SetPosition(at);
        auto* body = owner->AddComponent<zv::Rigidbody>();
        // Without gravity, any motion of a character comes from the magnets.
        body->useGravity = false;
        owner->AddComponent<zv::SphereCollider>()->radius = 0.3f;
        return AddMagnet(*owner, strength, pole, body);
    }
    // The holder is a child of the owner, so a second call with the same owner makes siblings,
    // which is the case that the one-owner test needs.
    Magnet* AddMagnet(zv::GameObject& owner, float strength, Pole pole, zv::Rigidbody* body,
                      const glm::vec3& local = glm::vec3(0.0f)) {
        zv::GameObject* holder = scene().CreateGameObject("Magnet", &owner.transform());
        // The tag is part of what makes a magnet a receiver; without it the force on it is zero.
        holder->tag = "MagnetableObject";
        holder->transform().SetLocalPosition(local);
        auto* magnet = holder->AddComponent<Magnet>();
        magnet->MagnetForce = strength;
        magnet->MagneticPole = pole;
        magnet->RigidBody = body;
        list.emplace_back(magnet);
        return magnet;
    }
    // A source has no tag and no body, so it acts on others and receives nothing itself. Its owner
    // is new each time, so it never shares a parent with a character.
    Magnet* Source(const glm::vec3& at, float strength, Pole pole = Pole::South) {
        zv::GameObject* owner = scene().CreateGameObject("Electro");
        owner->transform().SetPosition(at);
        zv::GameObject* holder = scene().CreateGameObject("Magnet", &owner->transform());
        auto* magnet = holder->AddComponent<Magnet>();
        magnet->MagnetForce = strength;
        magnet->MagneticPole = pole;
        list.emplace_back(magnet);
        return magnet;
    }
    // The field takes an index and not a pointer, so the receiver is looked up on each call. That
    // keeps the helper right after a test has swapped entries.
    glm::vec3 ForceOn(Magnet* receiver) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == receiver)
                return field->ForceOn(list, static_cast<int>(list.size()), static_cast<int>(i));
        }
        // Records a failure and goes on with zero. A test that expects zero would otherwise pass
        // for a magnet that was never listed.
        ADD_FAILURE() << "receiver not in the list";
        return glm::vec3(0.0f);
    }

    MagnetField* field = nullptr;
    std::vector<Ref<Magnet>> list;
};

void ExpectNear(const glm::vec3& actual, const glm::dvec3& expected, double relative = 1e-5) {
    // The tolerance scales with the whole vector, so a component that should be 0 may be off by a
    // share of the length. If the expected force is zero, the floor of 1e-6 leaves 1e-11, which is
    // nearly exact.
    double tolerance = std::max(glm::length(expected), 1e-6) * relative;
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(MagnetFieldTest, PairForceIsDistanceIndependentAndSignedByPoles) {
    Magnet* a = Source({0, 0, 0}, 10.0f, Pole::North);
    Magnet* near = Source({1, 0, 0}, 20.0f, Pole::South);
    Magnet* far = Source({0, 0, 50}, 20.0f, Pole::South);
    Magnet* alike = Source({0, 3, 0}, 20.0f, Pole::North);
    // Unlike TermSize, this is the plain pair force with the strengths entering once: 0.05 * 200 /
    // G.
    double k = 0.05 * 10.0 * 20.0 / G;
    ExpectNear(field->CalculateGilbertForce(*a, *near), {k, 0, 0});
    // At 50 times the distance the force has the same size and only its direction differs. Unlike
    // poles pull toward the partner, and like poles, as in the next check, push away from it.
    ExpectNear(field->CalculateGilbertForce(*a, *far), {0, 0, k});
    ExpectNear(field->CalculateGilbertForce(*a, *alike), {0, -k, 0});
    // Closer than the guard distance: no direction, no force.
    Magnet* same = Source({0, 0, 0.000005f}, 20.0f);
    EXPECT_EQ(field->CalculateGilbertForce(*a, *same), glm::vec3(0.0f));
}

struct ThresholdCase {
    float strength;
    bool counts;
};

class MagnetFieldThresholdTest : public MagnetFieldTest,
                                 public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(MagnetFieldThresholdTest, SourcesNeedAStrengthOfFive) {
    // The receiver's 4.5 is itself below the limit of 5, which shows that the limit applies to
    // sources and not to the magnet being pulled.
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({10, 0, 0}, GetParam().strength);
    glm::dvec3 expected =
        GetParam().counts ? glm::dvec3(TermSize(0.05, 4.5, GetParam().strength), 0, 0) : glm::dvec3(0.0);
    ExpectNear(ForceOn(character), expected);
}

// 4.99 and 5 bracket the limit and show that 5 itself counts.
INSTANTIATE_TEST_SUITE_P(Strengths, MagnetFieldThresholdTest,
                         ::testing::Values(ThresholdCase{4.99f, false}, ThresholdCase{5.0f, true},
                                           ThresholdCase{24.0f, true}, ThresholdCase{0.0f, false}));

TEST_F(MagnetFieldTest, TotalLongerThanMaxForceIsCutKeepingItsDirection) {
    // With Permeability = 2G the term size is 2 (ab)^2: 20000 for a = b = 10.
    field->Permeability = 2.0f * G;
    Magnet* character = Character({0, 0, 0}, 10.0f);
    Source({3, 4, 0}, 10.0f);
    // The source lies along (0.6, 0.8), so a total of 20000 cut to 10000 must come out as (6000,
    // 8000). Cutting each component on its own would give another direction.
    ExpectNear(ForceOn(character), {6000.0, 8000.0, 0.0});
}

TEST_F(MagnetFieldTest, TotalOfExactlyMaxForceIsKept) {
    // With permeability equal to G the term is (10 * 10) squared, exactly the limit of 10000.
    field->Permeability = G;
    Magnet* character = Character({0, 0, 0}, 10.0f);
    Source({0, 0, 7}, 10.0f);
    EXPECT_EQ(ForceOn(character), glm::vec3(0.0f, 0.0f, 10000.0f));
    // Doubling the limit changes nothing, so the first result was the full force and not a cut
    // one.
    field->MaxForce = 20000.0f;
    EXPECT_EQ(ForceOn(character), glm::vec3(0.0f, 0.0f, 10000.0f));
}

TEST_F(MagnetFieldTest, EqualPullsFromBothSidesCancelWhateverTheDistances) {
    // The sources are 2 and 28 away. A force that faded with distance would leave a pull toward
    // the nearer one.
    Magnet* character = Character({2, 0, 0}, 4.5f);
    Source({0, 0, 0}, 20.0f);
    Source({30, 0, 0}, 20.0f);
    ExpectNear(ForceOn(character), {0, 0, 0});
}

TEST_F(MagnetFieldTest, RunningDivideWeighsTheLastPartnerMost) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({5, 0, 0}, 20.0f);
    Source({0, 0, 5}, 30.0f);
    Source({-5, 0, 0}, 25.0f);
    double t1 = TermSize(0.05, 4.5, 20), t2 = TermSize(0.05, 4.5, 30), t3 = TermSize(0.05, 4.5, 25);
    // After each partner the sum so far is divided by the number of partners met. That gives ((t1
    // + t2) / 2 + t3) / 3, so the first two count a sixth each and the last a third. The third
    // source lies at -x, hence the minus.
    ExpectNear(ForceOn(character), {t1 / 6 - t3 / 3, 0, t2 / 6});

    // The same sources with the first and last swapped in the list.
    std::swap(list[1], list[3]);
    // Entry 0 is the character, so the swap exchanges the first and third source. Now t3 counts a
    // sixth and t1 a third: the result depends on the list order.
    ExpectNear(ForceOn(character), {t1 / 3 - t3 / 6, 0, t2 / 6});
}

TEST_F(MagnetFieldTest, TwoPartnersGiveTheirMean) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({5, 0, 0}, 20.0f);
    Source({0, 0, 5}, 30.0f);
    // For two partners the running divide equals the plain mean, (t1 + t2) / 2.
    ExpectNear(ForceOn(character), {TermSize(0.05, 4.5, 20) / 2, 0, TermSize(0.05, 4.5, 30) / 2});
}

// The solver reads world positions through turned and scaled owners.
TEST_F(MagnetFieldTest, PositionsAreWorldPositionsThroughTheOwnerChain) {
    Magnet* character = Character({1, 0, 2}, 4.5f);
    zv::Transform& owner = character->RigidBody->transform();
    owner.SetEulerAngles({0, 90, 30});
    owner.SetLocalScale({2, 1, 3});
    character->transform().SetLocalPosition({1, 0.5f, 0});
    Magnet* source = Source({4, 1, -3}, 20.0f);
    zv::GameObject* tilted = scene().CreateGameObject("Tilt", source->transform().parent());
    tilted->transform().SetLocalEulerAngles({45, 0, 0});
    // False keeps the local pose, so the magnet takes on the tilt of its new parent instead of
    // holding its place in the world.
    source->transform().SetParent(&tilted->transform(), false);
    source->transform().SetLocalPosition({0, 2, 0});
    // The pair force times the product of the strengths is the weighted term. The reference is
    // itself a float here, so the tolerance is wider.
    glm::vec3 expected = field->CalculateGilbertForce(*character, *source) * (4.5f * 20.0f);
    ExpectNear(ForceOn(character), glm::dvec3(expected), 1e-4);
}

TEST_F(MagnetFieldTest, PartnerAtTheSamePlaceStillCounts) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({5, 0, 0}, 20.0f);
    Source({0, 0, 0}, 20.0f);
    // The partner at the same place adds no force but still raises the divisor, so the other pull
    // is halved.
    ExpectNear(ForceOn(character), {TermSize(0.05, 4.5, 20) / 2, 0, 0});
}

TEST_F(MagnetFieldTest, MagnetsOfOneOwnerIgnoreEachOtherOthersRepel) {
    Magnet* a = Character({0, 0, 0}, 10.0f);
    auto* body = a->RigidBody.Get();
    // Were the sibling counted, its like pole at z = 1 would push the first magnet toward -z.
    AddMagnet(body->gameObject(), 10.0f, Pole::North, body, {0, 0, 1});
    EXPECT_EQ(ForceOn(a), glm::vec3(0.0f));

    Character({4, 0, 0}, 10.0f);
    // The full term, not half of it: a magnet of the same owner is left out of the divisor as well
    // as of the sum.
    ExpectNear(ForceOn(a), {-TermSize(0.05, 10, 10), 0, 0});
}

TEST_F(MagnetFieldTest, TopLevelMagnetsShareTheSceneAsParent) {
    zv::GameObject* top = scene().CreateGameObject("TopCharacter");
    top->tag = "MagnetableObject";
    auto* body = top->AddComponent<zv::Rigidbody>();
    auto* magnet = top->AddComponent<Magnet>();
    magnet->MagnetForce = 4.5f;
    magnet->RigidBody = body;
    list.emplace_back(magnet);
    zv::GameObject* source = scene().CreateGameObject("TopSource");
    source->transform().SetPosition({3, 0, 0});
    auto* s = source->AddComponent<Magnet>();
    s->MagnetForce = 20.0f;
    s->MagneticPole = Pole::South;
    list.emplace_back(s);
    // Neither object has a parent, and the two missing parents compare as equal. The pair is
    // therefore treated as one owner and gets no force, although the poles differ and the strength
    // is enough.
    EXPECT_EQ(ForceOn(magnet), glm::vec3(0.0f));
}

TEST_F(MagnetFieldTest, OnlyActiveTaggedMagnetsWithABodyReceive) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({5, 0, 0}, 20.0f);
    // Makes sure that there is a force to lose; the zeros below would prove nothing without it.
    ASSERT_NE(ForceOn(character), glm::vec3(0.0f));

    // One condition is broken at a time and restored afterwards, so each zero has a single cause.
    character->isMagnetActive = false;
    EXPECT_EQ(ForceOn(character), glm::vec3(0.0f));
    character->isMagnetActive = true;

    character->gameObject().tag = "Untagged";
    EXPECT_EQ(ForceOn(character), glm::vec3(0.0f));
    character->gameObject().tag = "MagnetableObject";

    character->RigidBody = nullptr;
    EXPECT_EQ(ForceOn(character), glm::vec3(0.0f));
}

TEST_F(MagnetFieldTest, InactiveSourceIsIgnoredButADeactivatedObjectStillActs) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Magnet* source = Source({5, 0, 0}, 20.0f);
    source->isMagnetActive = false;
    EXPECT_EQ(ForceOn(character), glm::vec3(0.0f));
    source->isMagnetActive = true;
    // The field looks at the magnet's own flag and not at whether its object is active, so the
    // full pull remains.
    source->gameObject().SetActive(false);
    ExpectNear(ForceOn(character), {TermSize(0.05, 4.5, 20), 0, 0});
}

TEST_F(MagnetFieldTest, DestroyedEntriesAreSkippedAsSourcesAndReceivers) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Magnet* gone = Source({0, 0, 5}, 30.0f);
    Source({5, 0, 0}, 20.0f);
    Magnet* goneCharacter = Character({1, 0, 0}, 4.5f);
    // Destroying only marks the objects until the frame ends, so their references still resolve in
    // the first check and are empty after the Step.
    zv::Destroy(&gone->gameObject());
    zv::Destroy(&goneCharacter->gameObject());
    // Still in the list, still readable this frame: already left out.
    ExpectNear(ForceOn(character), {TermSize(0.05, 4.5, 20), 0, 0});
    Step();
    ASSERT_FALSE(list[1]);
    // The undivided term shows that an emptied entry doesn't count as a partner either.
    ExpectNear(ForceOn(character), {TermSize(0.05, 4.5, 20), 0, 0});
    // Index 3 is the destroyed character: asking for the force on an empty entry gives zero.
    EXPECT_EQ(field->ForceOn(list, static_cast<int>(list.size()), 3), glm::vec3(0.0f));
}

TEST_F(MagnetFieldTest, CountBeyondTheListReadsOnlyTheList) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({5, 0, 0}, 20.0f);
    // A count of 99 is limited to the two entries that exist. A count of 1 covers the receiver
    // alone and leaves it no partner, and a negative count is treated as no entries.
    EXPECT_NE(field->ForceOn(list, 99, 0), glm::vec3(0.0f));
    EXPECT_EQ(field->ForceOn(list, 1, 0), glm::vec3(0.0f));
    EXPECT_EQ(field->ForceOn(list, -1, 0), glm::vec3(0.0f));
    (void)character;
}

// Strengths squared overflow single precision: the cut must still give a
// finite force of MaxForce in the right direction.
TEST_F(MagnetFieldTest, HugeStrengthsGiveAFiniteCutForce) {
    Magnet* character = Character({0, 0, 0}, 1e12f);
    Source({0, -2, 0}, 1e12f);
    // The product of the strengths is 1e24 and its square 1e48, beyond the float limit of about
    // 3.4e38.
    ExpectNear(ForceOn(character), {0, -10000.0, 0});
}

TEST_F(MagnetFieldTest, NonFiniteForceNeverReachesThePhysics) {
    // Infinite strength: a source too, so every receiver's total is infinite.
    Magnet* character = Character({0, 0, 0}, std::numeric_limits<float>::infinity());
    Source({3, 0, 0}, 20.0f);
    Magnet* other = Character({0, 0, 5}, 4.5f);
    auto& manager = *game::GameManager::Instance();
    // The field reads its magnets from the game manager in the fixed step. The list and its length
    // are separate fields and have to be set together.
    manager.magnets = list;
    manager.magnetLength = static_cast<int>(list.size());
    StepFixed(3);
    for (Magnet* m : {character, other}) {
        glm::vec3 v = m->RigidBody->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // The velocity must be exactly zero. A bad force is dropped as a whole rather than
        // replaced by a limited one.
        EXPECT_EQ(v, glm::vec3(0.0f));
    }
    EXPECT_EQ(character->RigidBody->position(), glm::vec3(0.0f));
    // Two receivers over three steps would make six messages, but the log must hold just one.
    EXPECT_EQ(log->Count("is not finite"), 1);
}

TEST_F(MagnetFieldTest, NonFiniteReceiverIsSkippedOthersAreServed) {
    // Not a number: never a source, and its own total is not a number.
    Magnet* broken = Character({0, 0, 0}, std::numeric_limits<float>::quiet_NaN());
    Source({3, 0, 0}, 20.0f);
    // This receiver has one valid source, since a strength that is not a number fails the
    // comparison with 5. The pull from x = 3 gives it a velocity toward +x, so one bad receiver
    // doesn't stop the loop for those after it.
    Magnet* other = Character({0, 0, 5}, 4.5f);
    auto& manager = *game::GameManager::Instance();
    manager.magnets = list;
    manager.magnetLength = static_cast<int>(list.size());
    StepFixed(3);
    EXPECT_EQ(broken->RigidBody->velocity(), glm::vec3(0.0f));
    EXPECT_GT(other->RigidBody->velocity().x, 0.0f);
    EXPECT_TRUE(log->Contains("is not finite"));
}

// Through the game manager's list and real physics: the force acts as a
// continuous force during the very step it was applied before.
TEST_F(MagnetFieldTest, EachStepPushesTheBodyByForceOverMass) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    // A mass other than 1 shows that the force is divided by it.
    character->RigidBody->mass = 2.0f;
    Source({8, 0, 0}, 20.0f);
    auto& manager = *game::GameManager::Instance();
    manager.magnets = list;
    manager.magnetLength = static_cast<int>(list.size());
    StepFixed(1);
    double accel = TermSize(0.05, 4.5, 20) / 2.0;
    // One step from rest gives acceleration times step length. The tolerance is one percent of
    // that at a step of 0.02 s.
    EXPECT_NEAR(character->RigidBody->velocity().x, accel * zv::Time::fixedDeltaTime, accel * 0.02 * 0.01);
    StepFixed(49);
    // The pull doesn't weaken or grow on the way, so the distance follows half the acceleration
    // times time squared. Fifty steps of 0.02 s make one second, and the factor 0.9 leaves room
    // for losses.
    EXPECT_GT(character->RigidBody->position().x, 0.5f * accel * 0.9);
    EXPECT_NEAR(character->RigidBody->position().y, 0.0f, 1e-4);
}

TEST_F(MagnetFieldTest, OffCentreMagnetTurnsItsBody) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    zv::Rigidbody* body = character->RigidBody.Get();
    // The source is raised by the same 0.3, so the pull is level and passes above the body's
    // centre. Only a force applied at the magnet's place, and not at the centre, can turn the
    // body.
    character->transform().SetLocalPosition({0, 0.3f, 0});
    Source({8, 0.3f, 0}, 20.0f);
    auto& manager = *game::GameManager::Instance();
    manager.magnets = list;
    manager.magnetLength = static_cast<int>(list.size());
    StepFixed(5);
    EXPECT_GT(glm::length(body->angularVelocity()), 1e-3f);
}

TEST_F(MagnetFieldTest, NoListNoForce) {
    Magnet* character = Character({0, 0, 0}, 4.5f);
    Source({5, 0, 0}, 20.0f);
    // The helpers fill only the test's own list. The field works from the manager's, and with that
    // one empty the bodies must stay at rest.
    game::GameManager::Instance()->magnets.clear();
    StepFixed(5);
    EXPECT_EQ(character->RigidBody->velocity(), glm::vec3(0.0f));
}

}  // namespace
