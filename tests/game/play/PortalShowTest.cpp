// SPDX-License-Identifier: MIT
// The portal's look on the real template in a real stage: shut behind bars
// with the ring dimmed while any pulling electromagnet is on, open with its
// membrane and swirling motes while all are off, the switch shown on the
// very frame the gate's trigger changes.
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/play/Portal.h"
#include "game/play/PortalShow.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

const std::string DS =
    "1;Prefabs/Stage/Stage1|2;Prefabs/Ground|3;Prefabs/Kibbo|4;Prefabs/ElectroMagnet|12;Prefabs/Portal";

class PortalShowTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        UseStageFiles({{5, StageText(DS, {{1, {}},
                                          {2, {0, 0, 0}, {14, 1, 14}},
                                          {3, {0, 0, -6}},
                                          {4, {-3.5f, 0, 5}},
                                          {4, {3.5f, 0, 5}},
                                          {12, {0, 0, 0}}})}});
        ASSERT_TRUE(LoadLevel(5));
        electros = ElectroMagnets();
        ASSERT_EQ(electros.size(), 2u);
        show = Environment()->GetComponentInChildren<game::PortalShow>();
        ASSERT_NE(show, nullptr);
        ASSERT_NE(show->portal.Get(), nullptr);
        ASSERT_EQ(show->bars.size(), 5u);
        ASSERT_EQ(show->crossBars.size(), 2u);
        ASSERT_FALSE(show->motes.empty());
        ASSERT_NE(show->ring.Get(), nullptr);
        ASSERT_NE(show->membrane.Get(), nullptr);
    }
    bool TriggerOn() const { return show->portal->capsuleCollider->enabled(); }
    bool On(size_t i) const { return electros[i]->m_magnets.at(0)->isMagnetActive; }
    // A tap on electromagnet i, frame by frame: the look follows the gate's
    // trigger on every frame and starts to move on the frame it switches.
    void Switch(size_t i) {
        bool was = On(i);
        bool shownBefore = show->showsOpen();
        TapWorld(electros[i]->transform().position() + glm::vec3(0.0f, 0.75f, 0.0f));
        for (int frame = 0; frame < 3; ++frame) {
            float before = show->closed();
            Step();
            ASSERT_EQ(show->showsOpen(), TriggerOn()) << "frame " << frame;
            if (show->showsOpen() != shownBefore) {
                if (show->showsOpen())
                    EXPECT_LT(show->closed(), before) << "the bars rise on the frame the gate opens";
                else
                    EXPECT_GT(show->closed(), before) << "the bars drop on the frame the gate shuts";
                shownBefore = show->showsOpen();
            }
        }
        ASSERT_NE(On(i), was) << "the tap switched electromagnet " << i;
    }
    int Enabled(const std::vector<zv::Ref<zv::MeshRenderer>>& parts) const {
        int n = 0;
        for (auto& p : parts)
            n += p && p->enabled();
        return n;
    }
    float RingBrightness() const {
        const glm::vec4& c = show->ring->material()->color;
        return c.x + c.y + c.z;
    }

    std::vector<game::ElectroMagnet*> electros;
    game::PortalShow* show = nullptr;
};

TEST_F(PortalShowTest, ShutWhileAnyPullIsOnOpenOnlyWhenAllAreOff) {
    // The settled look of each state: shut is bars and a grid across a dim
    // ring with no membrane; open is no bars, the membrane and the motes.
    auto expectSettled = [&](bool open, const char* when) {
        StepSeconds(1.0);
        EXPECT_EQ(show->showsOpen(), open) << when;
        EXPECT_EQ(show->showsOpen(), TriggerOn()) << when;
        EXPECT_FLOAT_EQ(show->closed(), open ? 0.0f : 1.0f) << when;
        EXPECT_EQ(Enabled(show->bars), open ? 0 : 5) << when;
        EXPECT_EQ(Enabled(show->crossBars), open ? 0 : 2) << when;
        EXPECT_EQ(Enabled(show->motes), open ? static_cast<int>(show->motes.size()) : 0) << when;
        EXPECT_EQ(show->membrane->enabled(), open) << when;
    };
    expectSettled(true, "untouched");
    float openRing = RingBrightness();

    Switch(0);
    expectSettled(false, "the left pull on");
    EXPECT_LT(RingBrightness(), openRing * 0.6f) << "the ring dims while the gate is shut";
    Switch(1);
    expectSettled(false, "both pulls on");
    Switch(0);
    expectSettled(false, "the right pull still on");
    Switch(1);
    expectSettled(true, "both off again");
    EXPECT_FLOAT_EQ(RingBrightness(), openRing);
}

TEST_F(PortalShowTest, BarsStayInsideTheRingAsTheyDrop) {
    Switch(0);
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        for (auto& bar : show->bars) {
            glm::vec3 p = bar->transform().localPosition() - show->centre;
            float half = bar->transform().localScale().y * 0.5f;
            // Top and bottom of each bar inside the opening's circle.
            for (float y : {p.y + half, p.y - half})
                EXPECT_LE(p.x * p.x + y * y, show->radius * show->radius * 1.001f) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace zvtest
