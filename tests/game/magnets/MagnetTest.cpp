// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetBar.h"
#include "game/magnets/TemporaryMaterial.h"
#include "tests/support/EngineTest.h"

namespace {

using game::ElectroMagnet;
using game::Magnet;
using game::MAGNET_TYPE;
using game::MagnetBar;
using game::Pole;
using game::TemporaryMaterial;

// The real electromagnet template: two South magnets sharing the model's
// signal bar and texture holder.
class ElectroMagnetTest : public zvtest::EngineTest {
protected:
    // Builds a fresh template instance for each test. The Step matters because ElectroMagnet
    // gathers its magnets during the first frame, so m_magnets must not be read before it. A
    // failed ASSERT here makes gtest skip the test body, which is why the tests use electro, bar
    // and tempMat without checking them again.
    void SetUp() override {
        EngineTest::SetUp();
        root = zv::Instantiate("Prefabs/ElectroMagnet");
        ASSERT_NE(root, nullptr);
        Step();
        electro = root->GetComponent<ElectroMagnet>();
        ASSERT_NE(electro, nullptr);
        model = root->transform().Find("Model");
        ASSERT_NE(model, nullptr);
        bar = model->gameObject().GetComponent<MagnetBar>();
        tempMat = model->gameObject().GetComponent<TemporaryMaterial>();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(tempMat, nullptr);
    }
    // at() throws on a bad index, so a template with too few magnets fails the test instead of
    // reading past the end.
    Magnet* magnet(size_t i) { return electro->m_magnets.at(i).Get(); }
    glm::vec2 Offset(zv::Material* m) { return m->GetTextureOffset("_MainTex"); }
    // otherMat holds objects that own a material, while mats holds the materials themselves, so
    // this group is read through material().
    glm::vec2 OtherOffset(size_t i) { return Offset(tempMat->otherMat.at(i)->material()); }
    // Gathered anew on each call from the bar's current references. An entry can be null if the
    // template leaves it unset, which the first test rules out.
    std::vector<zv::ParticleSystem*> Effects() {
        return {bar->signal.Get(), bar->electricMagnet[0].Get(), bar->electricMagnet[1].Get()};
    }

    zv::GameObject* root = nullptr;
    zv::Transform* model = nullptr;
    ElectroMagnet* electro = nullptr;
    MagnetBar* bar = nullptr;
    TemporaryMaterial* tempMat = nullptr;
};

TEST_F(ElectroMagnetTest, TemplateIsATouchTargetWithTwoSouthMagnets) {
    EXPECT_EQ(root->layer(), zv::Layers::NameToLayer("Magnet"));
    ASSERT_EQ(electro->m_magnets.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(magnet(i)->MagneticPole, Pole::South);
        // The strength has already been handed down by the Step in SetUp.
        EXPECT_EQ(magnet(i)->MagnetForce, electro->MagnetForce);
        EXPECT_EQ(magnet(i)->magnetBar.Get(), bar);
        EXPECT_EQ(magnet(i)->tempMat.Get(), tempMat);
        // Same parent: the two never act on each other.
        EXPECT_EQ(magnet(i)->transform().parent(), &root->transform());
    }
    // The later tests index slots 0 and 1 of both lists directly and rely on these sizes.
    ASSERT_EQ(tempMat->mats.size(), 2u);
    ASSERT_EQ(tempMat->otherMat.size(), 2u);
    for (auto* effect : Effects())
        ASSERT_NE(effect, nullptr);
}

// Uses a second instance because the one from SetUp has already had its first frame, and the
// values must be in place before that.
TEST_F(ElectroMagnetTest, ItsStrengthOverridesTheMagnetsOwn) {
    zv::GameObject* other = zv::Instantiate("Prefabs/ElectroMagnet");
    other->GetComponent<ElectroMagnet>()->MagnetForce = 12.0f;
    for (Magnet* m : other->GetComponentsInChildren<Magnet>())
        m->MagnetForce = 3.0f;
    // The first frame replaces the 3 on each magnet with the parent's 12.
    Step();
    for (Magnet* m : other->GetComponentsInChildren<Magnet>())
        EXPECT_EQ(m->MagnetForce, 12.0f);
    auto* e = other->GetComponent<ElectroMagnet>();
    e->MagnetForce = 20.0f;
    // OnValidate passes the new 20 down at once, with no frame in between.
    e->OnValidate();
    for (Magnet* m : other->GetComponentsInChildren<Magnet>())
        EXPECT_EQ(m->MagnetForce, 20.0f);
}

// The child is disabled before the Step because collection happens in that frame. Of the
// template's two magnets only MagnetA is left, so the count is 1.
TEST_F(ElectroMagnetTest, InactiveDescendantsAreNotCollected) {
    zv::GameObject* other = zv::Instantiate("Prefabs/ElectroMagnet");
    other->transform().Find("MagnetB")->gameObject().SetActive(false);
    Step();
    EXPECT_EQ(other->GetComponent<ElectroMagnet>()->m_magnets.size(), 1u);
}

// Only one of the two magnets is switched, yet the whole look changes, because both point at the
// same bar and texture holder. The offsets match the MAGNET_1 "on" row of the table further down.
TEST_F(ElectroMagnetTest, SwitchingOnPlaysTheBarAndShowsTheOnLook) {
    magnet(0)->SetMagnetActive(true);
    EXPECT_TRUE(magnet(0)->isMagnetActive);
    for (auto* effect : Effects())
        EXPECT_TRUE(effect->isEmitting());
    EXPECT_EQ(Offset(tempMat->mats[0]), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(Offset(tempMat->mats[1]), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(OtherOffset(0), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(OtherOffset(1), glm::vec2(0.0f, 0.0f));
}

TEST_F(ElectroMagnetTest, SwitchingOffStopsEmissionButLetsParticlesLive) {
    magnet(0)->SetMagnetActive(true);
    // Half a second of emission puts particles in the air. Without them the later check that some
    // survive the switch would prove nothing.
    StepSeconds(0.5);
    ASSERT_GT(bar->signal->particleCount(), 0);
    magnet(0)->SetMagnetActive(false);
    // Emission has to end within the SetMagnetActive call itself, as no frame runs between the
    // two.
    for (auto* effect : Effects())
        EXPECT_FALSE(effect->isEmitting());
    EXPECT_GT(bar->signal->particleCount(), 0);
    EXPECT_EQ(Offset(tempMat->mats[0]), glm::vec2(1.99f, 0.42f));
    EXPECT_EQ(Offset(tempMat->mats[1]), glm::vec2(1.99f, 0.42f));
    EXPECT_EQ(OtherOffset(0), glm::vec2(0.2f, -0.8f));
    EXPECT_EQ(OtherOffset(1), glm::vec2(0.2f, -0.8f));
}

// SetMagnetActive must not return early when the flag already has the requested value. The effects
// and one offset are disturbed by hand, and a second "on" has to put them all back.
TEST_F(ElectroMagnetTest, SwitchingToTheSameStateRepeatsTheEffects) {
    magnet(0)->SetMagnetActive(true);
    for (auto* effect : Effects())
        effect->Stop();
    tempMat->mats[0]->SetTextureOffset("_MainTex", {5, 5});
    magnet(0)->SetMagnetActive(true);
    for (auto* effect : Effects())
        EXPECT_TRUE(effect->isEmitting());
    EXPECT_EQ(Offset(tempMat->mats[0]), glm::vec2(1.0f, 0.0f));
}

// One row of the look table: mats is the offset expected on tempMat->mats, other the one expected
// on the otherMat renderers. MAGNET_2 rows leave other empty, and the test does not read it for
// them.
struct LookCase {
    MAGNET_TYPE type;
    bool on;
    glm::vec2 mats;
    glm::vec2 other;
};

// Inherits the electromagnet fixture, so each row starts from a newly built template and no offset
// carries over from the row before.
class MagnetLookTest : public ElectroMagnetTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(MagnetLookTest, EachTypeShowsItsOffsets) {
    const LookCase& c = GetParam();
    Magnet* m = magnet(0);
    // The type is set before the switch because the look is chosen while switching.
    m->type = c.type;
    // (9, 9) appears in no row of the table, so a slot that was written can be told from one that
    // was left alone.
    for (auto* mat : tempMat->mats)
        mat->SetTextureOffset("_MainTex", {9, 9});
    for (size_t i = 0; i < 2; ++i)
        tempMat->otherMat[i]->material()->SetTextureOffset("_MainTex", {9, 9});
    m->SetMagnetActive(c.on);
    // Slot 0 is checked for every type. The branch below covers the slots on which the types
    // differ.
    EXPECT_EQ(Offset(tempMat->mats[0]), c.mats);
    if (c.type == MAGNET_TYPE::MAGNET_2) {
        // Only the first slot belongs to this look.
        EXPECT_EQ(Offset(tempMat->mats[1]), glm::vec2(9, 9));
        EXPECT_EQ(OtherOffset(0), glm::vec2(9, 9));
        EXPECT_EQ(OtherOffset(1), glm::vec2(9, 9));
    } else {
        EXPECT_EQ(Offset(tempMat->mats[1]), c.mats);
        EXPECT_EQ(OtherOffset(0), c.other);
        EXPECT_EQ(OtherOffset(1), c.other);
    }
}

// Four types, each on and off. Types 1, 3 and 4 have their own "on" offset but share one "off"
// look, (1.99, 0.42) with (0.2, -0.8); MAGNET_2 has its own for both states.
INSTANTIATE_TEST_SUITE_P(
    Types, MagnetLookTest,
    ::testing::Values(LookCase{MAGNET_TYPE::MAGNET_2, true, {0, 0}, {}},
                      LookCase{MAGNET_TYPE::MAGNET_2, false, {0.28f, 0}, {}},
                      LookCase{MAGNET_TYPE::MAGNET_1, true, {1, 0}, {0, 0}},
                      LookCase{MAGNET_TYPE::MAGNET_3, true, {-2.19f, -0.41f}, {0, 0}},
                      LookCase{MAGNET_TYPE::MAGNET_4, true, {1.53f, 1.21f}, {0, 0}},
                      LookCase{MAGNET_TYPE::MAGNET_1, false, {1.99f, 0.42f}, {0.2f, -0.8f}},
                      LookCase{MAGNET_TYPE::MAGNET_3, false, {1.99f, 0.42f}, {0.2f, -0.8f}},
                      LookCase{MAGNET_TYPE::MAGNET_4, false, {1.99f, 0.42f}, {0.2f, -0.8f}}));

// Each object must write to its own material copies. A write to the shared asset would change
// every electromagnet using it, so both a second instance and the loaded asset are checked after
// one switch.
TEST_F(ElectroMagnetTest, MaterialCopiesStayOnTheirObject) {
    zv::GameObject* other = zv::Instantiate("Prefabs/ElectroMagnet");
    Step();
    auto* otherTemp = other->transform().Find("Model")->gameObject().GetComponent<TemporaryMaterial>();
    magnet(0)->SetMagnetActive(true);
    EXPECT_EQ(Offset(tempMat->mats[0]), glm::vec2(1.0f, 0.0f));
    EXPECT_NE(Offset(otherTemp->mats[0]), glm::vec2(1.0f, 0.0f));
    auto shared = zv::Resources::Load<zv::Material>("Materials/ElectroMagnet/Body");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), glm::vec2(0.0f));
}

TEST_F(ElectroMagnetTest, MagnetWithoutTexturesStillSwitchesItsBar) {
    glm::vec2 before = Offset(tempMat->mats[0]);
    // Clears only this magnet's reference. The holder itself still exists, so its offset can be
    // compared with the value taken before the switch.
    magnet(1)->tempMat = nullptr;
    magnet(1)->SetMagnetActive(true);
    EXPECT_TRUE(bar->signal->isEmitting());
    EXPECT_EQ(Offset(tempMat->mats[0]), before);
}

// A magnet switched before its first frame (a stage switching everything
// off as it is wired) already shows its look.
TEST_F(ElectroMagnetTest, SwitchBeforeStartStillShowsTheLook) {
    // No Step follows, so the switch runs before the new instance has had a frame.
    zv::GameObject* other = zv::Instantiate("Prefabs/ElectroMagnet");
    auto* m = other->transform().Find("MagnetA")->gameObject().GetComponent<Magnet>();
    m->SetMagnetActive(false);
    auto* otherTemp = other->transform().Find("Model")->gameObject().GetComponent<TemporaryMaterial>();
    // The holder's material list must already be filled at this point, otherwise the switch would
    // have had nothing to write the offsets to.
    ASSERT_EQ(otherTemp->mats.size(), 2u);
    EXPECT_EQ(Offset(otherTemp->mats[0]), glm::vec2(1.99f, 0.42f));
}

// Has no template of its own, so each test builds the object it needs.
class MagnetTest : public zvtest::EngineTest {};

// The bar and the textures react to South magnets only. The template's magnets are South, so the
// pole is changed by hand while the bar and holder stay connected, which shows that the pole alone
// keeps them still.
TEST_F(MagnetTest, NorthMagnetChangesOnlyItsFlag) {
    zv::GameObject* electro = zv::Instantiate("Prefabs/ElectroMagnet");
    Step();
    auto* m = electro->transform().Find("MagnetA")->gameObject().GetComponent<Magnet>();
    auto* bar = m->magnetBar.Get();
    auto* temp = m->tempMat.Get();
    m->MagneticPole = Pole::North;
    m->SetMagnetActive(true);
    EXPECT_TRUE(m->isMagnetActive);
    EXPECT_FALSE(bar->signal->isEmitting());
    EXPECT_EQ(temp->mats[0]->GetTextureOffset("_MainTex"), glm::vec2(0.0f));
    m->SetMagnetActive(false);
    EXPECT_FALSE(m->isMagnetActive);
}

// A missing bar is reported in the log but must not stop the flag from being set. The magnet sits
// on an otherwise empty object, with nothing else to lean on.
TEST_F(MagnetTest, SouthMagnetWithoutBarLogsAndStillSwitches) {
    auto* m = scene().CreateGameObject("Bare")->AddComponent<Magnet>();
    m->MagneticPole = Pole::South;
    m->SetMagnetActive(false);
    EXPECT_FALSE(m->isMagnetActive);
    EXPECT_TRUE(log->Contains("has no magnetBar"));
}

}  // namespace
