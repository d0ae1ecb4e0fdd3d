// SPDX-License-Identifier: MIT
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/IronManager.h"
#include "game/magnets/MagLev.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetForceSetter.h"
#include "tests/support/EngineTest.h"

namespace {

using game::IronManager;
using game::MagLev;
using game::Magnet;
using game::MagnetForceSetter;
using game::MagnetWheel;

// Puts the magnet accessories into small scenes and checks the strengths, positions and child
// objects they produce. One group forces a strength onto an electromagnet, one drives a
// nine-magnet vehicle with held keys, one lays out a grid of points and spawns objects on it, and
// the last repeats these checks on the stage templates. Tests write public fields first, then
// advance with Step, StepFixed or OnValidate, and only then read the result, because the
// components do their work in those calls.
class AccessoriesTest : public zvtest::EngineTest {};

TEST_F(AccessoriesTest, SetterOverridesTheElectromagnetEveryFrame) {
    zv::GameObject* electro = zv::Instantiate("Prefabs/ElectroMagnet");
    // 12 differs from the setter's 8, so reading 8 after the step proves that the setter's value
    // won.
    electro->GetComponent<game::ElectroMagnet>()->MagnetForce = 12.0f;
    auto* setter = electro->AddComponent<MagnetForceSetter>();
    setter->MagnetForce = 8.0f;
    Step();
    auto magnets = electro->GetComponentsInChildren<Magnet>();
    ASSERT_EQ(magnets.size(), 2u);
    for (Magnet* m : magnets)
        EXPECT_EQ(m->MagnetForce, 8.0f);
    // Both sides change here. A setter that wrote its value only at the start would leave 30 on
    // the first magnet and 8 on the second; reading 6 on both shows that it writes again in the
    // next frame.
    setter->MagnetForce = 6.0f;
    magnets[0]->MagnetForce = 30.0f;
    Step();
    for (Magnet* m : magnets)
        EXPECT_EQ(m->MagnetForce, 6.0f);
}

// A vehicle with nine magnets named after their places.
class MagLevTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        zv::GameObject* body = scene().CreateGameObject("Vehicle");
        // The height of 1.5 matters to the track test: a track that copied y from the vehicle
        // would end at 1.5 instead of 0.
        body->transform().SetPosition({3, 1.5f, -2});
        zv::GameObject* track = scene().CreateGameObject("Track");
        // Made inactive first so Start has not run before the fields are set.
        body->SetActive(false);
        lev = body->AddComponent<MagLev>();
        // This order is the order of Strengths and of every expected list below, so a slot moved
        // here shifts all of them.
        zv::Ref<Magnet>* slots[] = {&lev->FL, &lev->FM, &lev->FR, &lev->ML, &lev->MM,
                                    &lev->MR, &lev->BL, &lev->BM, &lev->BR};
        for (auto* slot : slots) {
            Magnet* m = scene().CreateGameObject("m", &body->transform())->AddComponent<Magnet>();
            // 1 is none of the three powers set below, so a magnet that the vehicle fails to write
            // stands out in the lists.
            m->MagnetForce = 1.0f;
            *slot = m;
            all.push_back(m);
        }
        // Three different values let each entry of a list tell which power was applied: 10 at
        // rest, 7 for the middle magnet, 25 for a driven one.
        lev->DefaultPower = 10.0f;
        lev->BalancePower = 7.0f;
        lev->DrivePower = 25.0f;
        lev->MagTrack = track;
        body->SetActive(true);
    }
    // Strengths in the order FL, FM, FR, ML, MM, MR, BL, BM, BR.
    std::vector<float> Strengths() const {
        std::vector<float> out;
        for (Magnet* m : all)
            out.push_back(m->MagnetForce);
        return out;
    }
    // The scene's objects hold the component and the magnets; these are plain pointers for the
    // tests to read through.
    MagLev* lev = nullptr;
    std::vector<Magnet*> all;
};

// MM rests at BalancePower and the other eight at DefaultPower.
TEST_F(MagLevTest, RestsWithNoKeyHeld) {
    Step();
    EXPECT_EQ(Strengths(), (std::vector<float>{10, 10, 10, 10, 7, 10, 10, 10, 10}));
    // The stray 99 is gone after one more step, so the resting strengths are written again each
    // frame and not just once at the start.
    lev->MM->MagnetForce = 99.0f;
    Step();
    EXPECT_EQ(Strengths(), (std::vector<float>{10, 10, 10, 10, 7, 10, 10, 10, 10}));
}

// UP drives FL, FM and FR, LEFT drives FL, ML and BL, DOWN drives BL, BM and BR, and RIGHT drives
// FR, MR and BR. MM belongs to no key's group and stays at 7.
TEST_F(MagLevTest, HeldKeysDriveTheirGroups) {
    Step();
    zv::Input::KeyDown(zv::Key::UP);
    zv::Input::KeyDown(zv::Key::LEFT);
    Step();
    // FL is in both groups and still reads 25, not 50: a group sets the strength and does not add
    // to it.
    EXPECT_EQ(Strengths(), (std::vector<float>{25, 25, 25, 25, 7, 10, 25, 10, 10}));
    // A simulated key stays held until its KeyUp, so the first pair has to be released before the
    // second pair can be judged alone.
    zv::Input::KeyUp(zv::Key::UP);
    zv::Input::KeyUp(zv::Key::LEFT);
    zv::Input::KeyDown(zv::Key::DOWN);
    zv::Input::KeyDown(zv::Key::RIGHT);
    Step();
    EXPECT_EQ(Strengths(), (std::vector<float>{10, 10, 25, 10, 7, 25, 25, 25, 25}));
    zv::Input::KeyUp(zv::Key::DOWN);
    zv::Input::KeyUp(zv::Key::RIGHT);
    // With all keys up, the driven magnets fall back to 10 in the next frame with no further call.
    Step();
    EXPECT_EQ(Strengths(), (std::vector<float>{10, 10, 10, 10, 7, 10, 10, 10, 10}));
}

TEST_F(MagLevTest, SetPowerTouchesOnlyTheNamedMagnets) {
    Step();
    // The wheel names combine as bit flags. The result is read without a Step in between, because
    // the next frame would write the resting strengths over it.
    lev->SetPower(MagnetWheel::MM | MagnetWheel::BR, 3.0f);
    EXPECT_EQ(Strengths(), (std::vector<float>{10, 10, 10, 10, 3, 10, 10, 10, 3}));
    // An empty set of flags is valid and changes nothing, so the 3s from the call before remain.
    lev->SetPower(MagnetWheel::None, 50.0f);
    EXPECT_EQ(Strengths(), (std::vector<float>{10, 10, 10, 10, 3, 10, 10, 10, 3}));
}

// The track takes x and z from the vehicle and keeps y at 0, so (-1, 4, 6) gives (-1, 0, 6). The
// check uses StepFixed since the following is done in the fixed step.
TEST_F(MagLevTest, TrackFollowsOnTheGround) {
    StepFixed(1);
    EXPECT_EQ(lev->MagTrack->transform().position(), glm::vec3(3, 0, -2));
    lev->transform().SetPosition({-1, 4, 6});
    StepFixed(1);
    EXPECT_EQ(lev->MagTrack->transform().position(), glm::vec3(-1, 0, 6));
}

// A grid manager with its spawn point at the origin unless a test moves it.
class IronManagerTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        spawn = scene().CreateGameObject("Spawn");
        iron = scene().CreateGameObject("Irons")->AddComponent<IronManager>();
        // Grid points are reported in this object's frame, so at the origin and unturned, local
        // and world coordinates are the same.
        iron->SpawnPoint = spawn;
    }
    // Looks for a point anywhere in the list, so tests that use it don't depend on the order of
    // the grid. The tolerance absorbs rounding in the transform.
    static bool Has(const std::vector<glm::vec3>& points, glm::vec3 p) {
        return std::any_of(points.begin(), points.end(),
                           [&](const glm::vec3& q) { return glm::length(q - p) < 1e-5f; });
    }
    zv::GameObject* spawn = nullptr;
    IronManager* iron = nullptr;
};

// 16 points make 4 per axis, and a size of 4 makes the step 1. Counting from -2 gives -2, -1, 0
// and 1, so the edge at +2 stays empty.
TEST_F(IronManagerTest, GridStartsAtTheNegativeCornerOneStepShortOfTheEdge) {
    iron->Size = {4, 4, 0};
    auto points = iron->GetTargetPoints(16);
    ASSERT_EQ(points.size(), 16u);
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f}) {
        for (float y : {-2.0f, -1.0f, 0.0f, 1.0f})
            EXPECT_TRUE(Has(points, {x, y, 0})) << x << "," << y;
    }
    // The order is part of the contract: y runs fastest, so the second point is one step up in y
    // and not in x.
    EXPECT_EQ(points.front(), glm::vec3(-2, -2, 0));
    EXPECT_EQ(points[1], glm::vec3(-2, -1, 0));
}

TEST_F(IronManagerTest, InnerBoxIsLeftFree) {
    iron->Size = {4, 4, 0};
    // Half of 2.5 is 1.25, so the nine points with both coordinates in -1, 0 and 1 fall inside the
    // box and 16 - 9 = 7 remain. (-2, 0, 0) stays because one coordinate outside is enough.
    iron->MinSize = {2.5f, 2.5f, 0};
    auto points = iron->GetTargetPoints(16);
    EXPECT_EQ(points.size(), 7u);
    EXPECT_FALSE(Has(points, {0, 0, 0}));
    EXPECT_FALSE(Has(points, {1, -1, 0}));
    EXPECT_TRUE(Has(points, {-2, 0, 0}));
}

TEST_F(IronManagerTest, CountIsTruncatedToASquare) {
    iron->Size = {3, 3, 0};
    // The square root of 10 is cut to 3 points per axis, which gives 9. Zero and negative counts
    // must give an empty list rather than a failure.
    EXPECT_EQ(iron->GetTargetPoints(10).size(), 9u);
    EXPECT_TRUE(iron->GetTargetPoints(0).empty());
    EXPECT_TRUE(iron->GetTargetPoints(-4).empty());
}

TEST_F(IronManagerTest, PointsAreInTheSpawnPointsFrame) {
    spawn->transform().SetPosition({10, 0, 0});
    spawn->transform().SetEulerAngles({0, 90, 0});
    iron->Size = {2, 2, 0};
    // A count of 1 gives a single point at the negative corner, not at the centre of the box. The
    // expected values are that corner turned with the spawn point and then shifted by 10 in x.
    auto points = iron->GetTargetPoints(1);
    ASSERT_EQ(points.size(), 1u);
    // Local (-1, -1, 0) turned a quarter about y: x becomes -z.
    EXPECT_NEAR(points[0].x, 10.0f, 1e-5f);
    EXPECT_NEAR(points[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(points[0].z, 1.0f, 1e-5f);
}

TEST_F(IronManagerTest, TickedSwitchSpawnsOnceUnderIronFilings) {
    iron->Size = {2, 2, 0};
    iron->TargetCount = 4;
    // Any template would serve, since only the number and the placing of the copies are checked.
    iron->IronFiling = zv::Resources::LoadTemplate("Prefabs/ElectroMagnet");
    ASSERT_NE(iron->IronFiling, nullptr);
    // Validation runs with the switch off first, to show that it spawns nothing on its own.
    iron->OnValidate();
    EXPECT_EQ(iron->transform().childCount(), 0);
    // The field works as a button: OnValidate acts when it finds it set and clears it in the same
    // call.
    iron->SpawnFilings = true;
    iron->OnValidate();
    EXPECT_FALSE(iron->SpawnFilings);
    zv::Transform* group = iron->transform().Find("Iron Filings");
    ASSERT_NE(group, nullptr);
    // Two points per axis at a step of 1 make four copies. The first child sits on the first grid
    // point, (-1, -1, 0), and has no rotation.
    ASSERT_EQ(group->childCount(), 4);
    EXPECT_EQ(group->GetChild(0)->position(), glm::vec3(-1, -1, 0));
    EXPECT_EQ(group->GetChild(0)->rotation(), glm::quat(1, 0, 0, 0));
    // The switch is already cleared, so validating once more must not add a second group.
    iron->OnValidate();
    EXPECT_EQ(iron->transform().childCount(), 1);
}

// Without a spawn point there is no frame to place the grid in. The switch is cleared all the
// same, so the request doesn't linger until a spawn point is set.
TEST_F(IronManagerTest, NoSpawnPointUnticksAndDoesNothing) {
    iron->SpawnPoint = nullptr;
    iron->SpawnFilings = true;
    iron->OnValidate();
    EXPECT_FALSE(iron->SpawnFilings);
    EXPECT_EQ(iron->transform().childCount(), 0);
}

// The accessories as the stages place them (templates under Prefabs/Stage).
class StageAccessoriesTest : public zvtest::EngineTest {};

TEST_F(StageAccessoriesTest, IronPlateCarriesTheFilingsItsManagerLaysOut) {
    zv::GameObject* plate = zv::Instantiate("Prefabs/Stage/Iron");
    ASSERT_NE(plate, nullptr);
    auto* iron = plate->GetComponent<IronManager>();
    ASSERT_NE(iron, nullptr);
    zv::Transform* baked = plate->transform().Find("Iron Filings");
    ASSERT_NE(baked, nullptr);
    std::vector<glm::vec3> points = iron->GetTargetPoints(iron->TargetCount);
    // Equal counts are asserted before the loop, since points is indexed by the child number. The
    // children must also come in the order in which GetTargetPoints lists them.
    ASSERT_EQ(baked->childCount(), static_cast<int>(points.size()));
    for (int i = 0; i < baked->childCount(); ++i)
        EXPECT_LT(glm::length(baked->GetChild(i)->position() - points[static_cast<size_t>(i)]), 1e-3f) << i;
    // Ticked again, the manager spawns the same grid beside the baked one.
    iron->SpawnFilings = true;
    iron->OnValidate();
    int groups = 0;
    // Counts by name over the direct children, because Find hands back a single match and could
    // not show that there are two groups.
    for (int i = 0; i < plate->transform().childCount(); ++i)
        groups += plate->transform().GetChild(i)->gameObject().name == "Iron Filings";
    EXPECT_EQ(groups, 2);
    // One body, pulled like a character from the start.
    auto magnets = plate->GetComponentsInChildren<Magnet>();
    // Checked after the second group was spawned, so neither group of filings brings a magnet of
    // its own.
    ASSERT_EQ(magnets.size(), 1u);
    EXPECT_TRUE(magnets[0]->isMagnetActive);
    // The magnet acts on the plate's own body, so a pull moves the plate together with everything
    // under it.
    EXPECT_EQ(magnets[0]->RigidBody.Get(), plate->GetComponent<zv::Rigidbody>());
    EXPECT_EQ(magnets[0]->gameObject().tag, "MagnetableObject");
}

TEST_F(StageAccessoriesTest, SetElectromagnetIsHeldAtItsSetterStrength) {
    zv::GameObject* electro = zv::Instantiate("Prefabs/Stage/ElectroMagnetSet");
    ASSERT_NE(electro, nullptr);
    auto* setter = electro->GetComponent<MagnetForceSetter>();
    ASSERT_NE(setter, nullptr);
    // Read before the first Step, so it shows the template's own strength of 24, which the setter
    // then replaces.
    EXPECT_EQ(electro->GetComponent<game::ElectroMagnet>()->MagnetForce, 24.0f);
    Step();
    auto magnets = electro->GetComponentsInChildren<Magnet>();
    ASSERT_EQ(magnets.size(), 2u);
    for (Magnet* m : magnets)
        EXPECT_EQ(m->MagnetForce, setter->MagnetForce);
    EXPECT_LT(setter->MagnetForce, 16.0f);  // too weak to move a character
}

TEST_F(StageAccessoriesTest, SledFloatsAndItsTrackFollowsOnTheGround) {
    zv::GameObject* root = zv::Instantiate("Prefabs/Stage/MagLev");
    ASSERT_NE(root, nullptr);
    zv::Transform* sled = root->transform().Find("Sled");
    ASSERT_NE(sled, nullptr);
    auto* lev = sled->gameObject().GetComponent<MagLev>();
    ASSERT_NE(lev, nullptr);
    auto* body = sled->gameObject().GetComponent<zv::Rigidbody>();
    Magnet* nine[] = {lev->FL.Get(), lev->FM.Get(), lev->FR.Get(), lev->ML.Get(), lev->MM.Get(),
                      lev->MR.Get(), lev->BL.Get(), lev->BM.Get(), lev->BR.Get()};
    // Each slot must be filled and must act on the sled's own body; a magnet tied to another body
    // would push something else.
    for (Magnet* m : nine) {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->RigidBody.Get(), body);
    }
    float height = sled->position().y;
    // A velocity change ignores the mass, so the sled starts at 5 units a second whatever it
    // weighs.
    body->AddForce({5, 0, 0}, zv::ForceMode::VELOCITY_CHANGE);
    StepFixed(30);
    // Thirty fixed steps without sinking or rising show that the sled holds its height while it
    // glides.
    EXPECT_NEAR(sled->position().y, height, 1e-3f);
    EXPECT_GT(sled->position().x, 1.0f);
    glm::vec3 track = lev->MagTrack->transform().position();
    // The track may trail the sled by a step of travel. At 5 units a second and a step of 0.02 s
    // that would be 0.1, within the 0.2 allowed.
    EXPECT_NEAR(track.x, sled->position().x, 0.2f);
    EXPECT_EQ(track.y, 0.0f);
    // Arrow keys drive no group harder than it rests: play stays as solved.
    zv::Input::KeyDown(zv::Key::UP);
    // With UP held the front row takes DrivePower and MM takes BalancePower, so nine equal
    // readings mean that the template gives both the same value as DefaultPower.
    Step();
    for (Magnet* m : nine)
        EXPECT_EQ(m->MagnetForce, lev->DefaultPower);
    zv::Input::KeyUp(zv::Key::UP);
}

}  // namespace
