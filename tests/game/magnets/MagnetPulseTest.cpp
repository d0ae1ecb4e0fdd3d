// SPDX-License-Identifier: MIT
// The field on the real electromagnet templates follows the magnets'
// state: hidden and still while every magnet is off, rings spreading out
// from the pole and fading as they go while one is on, hidden again the
// frame after the last goes off; each switch squashes the model and it
// springs back to its authored scale.
#include <cmath>

#include "engine/render/CameraFit.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetPulse.h"
#include "tests/support/EngineTest.h"

namespace zvtest {
namespace {

class MagnetPulseTest : public EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = zv::Instantiate(GetParam());
        ASSERT_NE(root, nullptr);
        Step();
        electro = root->GetComponent<game::ElectroMagnet>();
        zv::Transform* field = root->transform().Find("Field");
        ASSERT_TRUE(electro && field);
        pulse = field->gameObject().GetComponent<game::MagnetPulse>();
        ASSERT_NE(pulse, nullptr);
        ASSERT_EQ(pulse->rings.size(), 3u);
        ASSERT_TRUE(pulse->glow && pulse->model);
    }
    bool AnyShown() const {
        bool shown = pulse->glow->isActiveAndEnabled();
        for (const auto& ring : pulse->rings)
            shown = shown || ring->isActiveAndEnabled();
        return shown;
    }
    void Switch(bool on) {
        for (auto& m : electro->m_magnets)
            m->isMagnetActive = on;
    }
    zv::GameObject* root = nullptr;
    game::ElectroMagnet* electro = nullptr;
    game::MagnetPulse* pulse = nullptr;
};

TEST_P(MagnetPulseTest, TheFieldShowsOnlyWhileAMagnetIsOnAndSpreadsOutFadingFromThePole) {
    Switch(false);
    Step(3);
    EXPECT_FALSE(pulse->pulsing());
    EXPECT_FALSE(AnyShown()) << "off is still";
    // Hidden, the field takes no part in framing the course.
    zv::Box off;
    ASSERT_TRUE(zv::RendererBounds(*root, off));
    EXPECT_LT(off.max.x - off.min.x, 2.0f * pulse->innerRadius + 0.5f);

    electro->m_magnets[0]->isMagnetActive = true;
    Step();
    EXPECT_TRUE(pulse->pulsing());
    EXPECT_TRUE(AnyShown());
    float lastRadius = pulse->RingRadius(0);
    int grew = 0, wrapped = 0;
    for (int frame = 0; frame < 200; ++frame) {
        Step();
        for (size_t i = 0; i < pulse->rings.size(); ++i) {
            float r = pulse->RingRadius(i);
            EXPECT_GE(r, pulse->innerRadius - 1e-4f);
            EXPECT_LE(r, pulse->outerRadius + 1e-4f);
            // Drawn at that radius, flat on the ground.
            glm::vec3 scale = pulse->rings[i]->transform().localScale();
            EXPECT_NEAR(scale.x * 0.65f, r, 1e-3f);
            EXPECT_LT(scale.y, 0.5f);
            EXPECT_NEAR(pulse->rings[i]->material()->color.w, pulse->RingAlpha(i), 1e-5f);
        }
        // Past its first tenth a ring only fades as it spreads: of two rings, the wider is fainter.
        for (size_t i = 0; i < pulse->rings.size(); ++i) {
            for (size_t j = 0; j < pulse->rings.size(); ++j) {
                if (pulse->RingPhase(i) > 0.1f && pulse->RingRadius(j) > pulse->RingRadius(i) + 0.05f) {
                    EXPECT_LT(pulse->RingAlpha(j), pulse->RingAlpha(i));
                }
            }
        }
        float r = pulse->RingRadius(0);
        (r > lastRadius ? grew : wrapped)++;
        lastRadius = r;
    }
    EXPECT_GT(grew, 180) << "rings move outwards";
    EXPECT_GE(wrapped, 1) << "and start again at the pole";
    EXPECT_LE(wrapped, 8);

    Switch(false);
    Step();
    EXPECT_FALSE(pulse->pulsing());
    EXPECT_FALSE(AnyShown()) << "hidden the frame after the magnets go off";
    for (size_t i = 0; i < pulse->rings.size(); ++i)
        EXPECT_EQ(pulse->RingAlpha(i), 0.0f);
}

TEST_P(MagnetPulseTest, EachSwitchSquashesTheModelAndItSpringsBack) {
    zv::Transform& model = pulse->model->transform();
    const glm::vec3 rest = model.localScale();
    for (bool on : {true, false}) {
        Switch(on);
        Step(2);
        EXPECT_GT(pulse->Squash(), 0.1f);
        EXPECT_LT(model.localScale().y, rest.y * 0.97f) << "pressed down";
        EXPECT_GT(model.localScale().x, rest.x) << "and out";
        StepSeconds(pulse->squashSeconds + 0.1);
        EXPECT_EQ(pulse->Squash(), 0.0f);
        EXPECT_EQ(model.localScale(), rest) << "back at its authored scale";
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, MagnetPulseTest,
                         ::testing::Values("Prefabs/ElectroMagnet", "Prefabs/Stage/ElectroMagnetWeak",
                                           "Prefabs/Stage/ElectroMagnetStrong"));

}  // namespace
}  // namespace zvtest
