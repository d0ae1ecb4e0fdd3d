// SPDX-License-Identifier: MIT
// The looks of the rail and push electromagnets, on the real templates in a
// real stage: each state scrolls the textures to a patch of the atlas that
// is drawn for it (lit patches brighter than the shared off patch), and the
// push magnet, whose north poles drive no look of their own, shows off,
// armed (on, nothing awake to push) and pushing (on once a pull has woken
// the character's magnet, also after that pull is off again).
#include <cmath>

#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "game/magnets/MagnetBar.h"
#include "game/magnets/PushShow.h"
#include "game/magnets/RailLink.h"
#include "game/magnets/TemporaryMaterial.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

using game::PushLook;

// Loads one small stage and reads the looks back from its objects instead of from a rendered
// picture. The table gives each template a number, and the rows in SetUp place templates by that
// number: the ground, a character and four electromagnets. Tests tap the electromagnets, let a
// frame pass, and then compare the sampled texture brightness, the particle emission and the strip
// between the two rails. All cases of a test share the loaded stage, so each one begins with
// AllOff. The last test compares the visible meshes with the collider that receives the touches.
const std::string DS =
    "1;Prefabs/Stage/Stage1|2;Prefabs/Ground|3;Prefabs/Kibbo|4;Prefabs/ElectroMagnet|"
    "13;Prefabs/Stage/ElectroMagnetRail|14;Prefabs/Stage/ElectroMagnetPush";

// Indexes into electros. They follow the order in which SetUp places the templates 4, 13, 14 and
// 13, so a row added or moved there must be matched here.
enum { NORMAL, RAIL, PUSH, RAIL2 };

// Mean brightness (0..255) of the patch of a material's main texture that
// its offset and tiling show.
float PatchBrightness(const zv::Material& m) {
    std::shared_ptr<zv::Texture> tex = m.mainTexture();
    // -1 lies outside the 0 to 255 range, so a missing or empty texture can't pass for a dark
    // patch.
    if (!tex || tex->width() == 0)
        return -1.0f;
    glm::vec2 scale = m.textureScale, offset = m.textureOffset;
    double sum = 0.0;
    int n = 0;
    // Samples an 8 by 8 grid at cell centres. With a tiling of 0.25 the first sample lies 0.0156
    // inside the patch, so no sample falls on the border to a neighbouring patch.
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            float u = offset.x + scale.x * (i + 0.5f) / 8.0f;
            float v = offset.y + scale.y * (j + 0.5f) / 8.0f;
            // Wraps the coordinates as a repeating texture does: 1.3 becomes 0.3 and -0.2 becomes
            // 0.8.
            u -= std::floor(u);
            v -= std::floor(v);
            // A tiny negative u can round up to exactly 1 when wrapped, and v = 0 gives a row
            // equal to the height. The clamps keep both on the last pixel.
            int x = std::min(tex->width() - 1, static_cast<int>(u * tex->width()));
            // Rows run from the top, at v = 1.
            int y = std::min(tex->height() - 1, static_cast<int>((1.0f - v) * tex->height()));
            // Each pixel takes four bytes. The fourth is left out of the mean, so only the colour
            // counts.
            const uint8_t* p = &tex->pixels()[(static_cast<size_t>(y) * tex->width() + x) * 4];
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++n;
        }
    }
    return static_cast<float>(sum / n);
}

class ElectroMagnetLookTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The stage text is registered as level 5, so it has to be in place before LoadLevel(5)
        // asks for it.
        UseStageFiles({{5, StageText(DS, {{1, {}},
                                          {2, {0, 0, 0}, {14, 1, 14}},
                                          {3, {0, 0, -3}},
                                          {4, {-3.5f, 0, 5}},
                                          {13, {0, 0, 5}},
                                          {14, {3.5f, 0, 5}, {1.2f, 1.2f, 1.2f}},
                                          {13, {-3.5f, 0, -5}}})}});
        ASSERT_TRUE(LoadLevel(5));
        electros = ElectroMagnets();
        // The tests index electros without checking, so a wrong count has to stop them here.
        ASSERT_EQ(electros.size(), 4u);
        push = electros[PUSH]->gameObject().GetComponentInChildren<game::PushShow>();
        // The helpers and tests follow these pointers unchecked; asserting them once keeps a
        // broken template from crashing every case.
        ASSERT_NE(push, nullptr);
        ASSERT_NE(push->tempMat.Get(), nullptr);
        ASSERT_NE(push->magnetBar.Get(), nullptr);
        ASSERT_NE(push->armedEffect.Get(), nullptr);
    }
    game::TemporaryMaterial& Looks(size_t i) {
        return *electros[i]->gameObject().GetComponentInChildren<game::TemporaryMaterial>();
    }
    // Brightness of the coil and of the first pole.
    std::pair<float, float> Brightness(size_t i) {
        // The coil is the first of the object's own materials and the pole is the first of the
        // other renderers. at() throws on an empty list instead of reading past it.
        game::TemporaryMaterial& t = Looks(i);
        return {PatchBrightness(*t.mats.at(0)), PatchBrightness(*t.otherMat.at(0)->material())};
    }
    // All three emitters of the bar have to run: the signal and both electric effects. One that
    // stays off is enough for false.
    bool Pushing() {
        game::MagnetBar& bar = *push->magnetBar;
        return bar.signal->isEmitting() && bar.electricMagnet[0]->isEmitting() &&
               bar.electricMagnet[1]->isEmitting();
    }

    // Every electromagnet off and the character's magnet asleep, as when a
    // stage starts.
    void AllOff() {
        // The sources go off before the receivers are put to sleep, so no pull is on during the
        // Step that ends SleepReceivers.
        for (auto* e : electros) {
            for (auto& m : e->m_magnets) {
                if (m->isMagnetActive)
                    m->SetMagnetActive(false);
            }
        }
        SleepReceivers();
    }
    void SleepReceivers() {
        // The game manager's list can hold empty references, hence the first test. A North pole
        // and the tag together pick out the magnets that get pulled.
        for (auto& ref : gm->magnets) {
            if (ref && ref->MagneticPole == game::Pole::North && ref->gameObject().tag == "MagnetableObject")
                ref->SetMagnetActive(false);
        }
        // The looks follow the magnets in the next frame, so one has to pass before anything is
        // read.
        Step();
    }
    game::RailLink& Link(size_t i) {
        return *electros[i]->gameObject().GetComponentInChildren<game::RailLink>();
    }

    // Plain pointers into the loaded stage; they hold only as long as this level stays loaded.
    std::vector<game::ElectroMagnet*> electros;
    game::PushShow* push = nullptr;
};

TEST_F(ElectroMagnetLookTest, PushMagnetShowsOffArmedAndPushing) {
    // Off looks as dark as any switched-off electromagnet.
    auto [offCoil, offPole] = Brightness(NORMAL);
    // Taken from the plain electromagnet before any tap, this pair is the reference for the push
    // magnet's off look.
    ASSERT_GT(offCoil, 0.0f) << "the coil has its atlas";

    // The taps are the indexes above, in order. A tap toggles, so the same index twice switches
    // that magnet on and off again.
    struct Case {
        const char* name;
        std::vector<int> taps;
        PushLook look;
        bool asleep = false;  // the character's magnet put to sleep after the taps
    };
    // The two cases with the taps PUSH, NORMAL, NORMAL differ only in the sleeping character:
    // awake gives PUSHING, asleep gives ARMED. So the look depends on the character's magnet and
    // not on whether a pull is still on. In the last case the character is awake too, but the push
    // magnet itself is off, and that decides.
    const std::vector<Case> cases = {
        {"untouched", {}, PushLook::OFF},
        {"on with no pull yet", {PUSH}, PushLook::ARMED},
        {"on with a pull", {PUSH, NORMAL}, PushLook::PUSHING},
        {"the pull alone", {NORMAL}, PushLook::OFF},
        {"on, the pull switched off again: the character stays awake",
         {PUSH, NORMAL, NORMAL},
         PushLook::PUSHING},
        {"on, the character asleep again (in the portal)", {PUSH, NORMAL, NORMAL}, PushLook::ARMED, true},
        {"on with the rail's pull", {RAIL, PUSH}, PushLook::PUSHING},
        {"switched off during a pull", {PUSH, NORMAL, PUSH}, PushLook::OFF},
    };
    std::map<PushLook, std::pair<float, float>> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllOff();
        for (int tap : c.taps)
            TapElectroMagnet(*electros[tap]);
        // Sleep comes after the taps, because a pull among them would wake the character again.
        if (c.asleep)
            SleepReceivers();
        Step();
        EXPECT_EQ(push->look(), c.look);
        EXPECT_EQ(push->armedEffect->isEmitting(), c.look == PushLook::ARMED);
        EXPECT_EQ(Pushing(), c.look == PushLook::PUSHING);
        auto [coil, pole] = Brightness(PUSH);
        if (c.look == PushLook::OFF) {
            EXPECT_FLOAT_EQ(coil, offCoil);
            EXPECT_FLOAT_EQ(pole, offPole);
        }
        // The first case to reach a look records its brightness, and later cases must match it
        // exactly. The same patch sampled at the same points gives the same numbers, so no
        // tolerance is needed.
        if (!seen.count(c.look))
            seen[c.look] = {coil, pole};
        EXPECT_EQ(seen[c.look], std::make_pair(coil, pole)) << "one look per state";
        // The poles stay North in every state, so the look can't be read from the pole.
        for (auto& m : electros[PUSH]->m_magnets)
            EXPECT_EQ(m->MagneticPole, game::Pole::North);
    }
    // All three looks must have been recorded. Otherwise the lookups below would insert a pair of
    // zeros and compare against that.
    ASSERT_EQ(seen.size(), 3u);
    // Armed glows dimmer than pushing, both brighter than off.
    EXPECT_GT(seen[PushLook::ARMED].first, seen[PushLook::OFF].first + 10.0f);
    // The margins are steps on the 0 to 255 scale, wide enough for a visible difference and not
    // just a rounding one.
    EXPECT_GT(seen[PushLook::PUSHING].first, seen[PushLook::ARMED].first + 10.0f);
    EXPECT_GT(seen[PushLook::ARMED].second, seen[PushLook::OFF].second + 5.0f);
    EXPECT_GT(seen[PushLook::PUSHING].second, seen[PushLook::ARMED].second + 10.0f);
}

TEST_F(ElectroMagnetLookTest, RailMagnetLightsItsCoilAndRingWhenOn) {
    game::ElectroMagnet& rail = *electros[RAIL];
    // The magnet is indexed with 0 from here on, so the count is asserted first.
    ASSERT_EQ(rail.m_magnets.size(), 1u);
    EXPECT_EQ(rail.m_magnets[0]->type, game::MAGNET_TYPE::MAGNET_4);
    // The rail is compared with its own off state, so its textures need not match those of the
    // plain electromagnet.
    auto off = Brightness(RAIL);
    game::MagnetBar& bar = *rail.m_magnets[0]->magnetBar;
    EXPECT_FALSE(bar.signal->isEmitting());
    TapElectroMagnet(rail);
    ASSERT_TRUE(AllOn(rail));
    auto on = Brightness(RAIL);
    EXPECT_TRUE(bar.signal->isEmitting());
    EXPECT_GT(on.first, off.first + 40.0f) << "the coil lights up";
    EXPECT_GT(on.second, off.second + 40.0f) << "the ring lights up";
    TapElectroMagnet(rail);
    // Switched off again, the rail must show exactly the patch it started with, so the pairs are
    // compared without a tolerance.
    EXPECT_EQ(Brightness(RAIL), off);
}

TEST_F(ElectroMagnetLookTest, TwoRailsAloneOnShowTheLineBetweenThem) {
    struct Case {
        const char* name;
        std::vector<int> taps;
        bool strip;
    };
    // A strip needs both rails on and no other pull. The push magnet doesn't count as a pull,
    // while the plain electromagnet does and takes the strip away. The order of the taps makes no
    // difference.
    const std::vector<Case> cases = {
        {"one rail", {RAIL}, false},
        {"the pair", {RAIL, RAIL2}, true},
        {"the pair, tapped the other way round", {RAIL2, RAIL}, true},
        {"the pair and the push, which pulls nothing", {RAIL, PUSH, RAIL2}, true},
        {"the pair and another pull", {RAIL, RAIL2, NORMAL}, false},
        {"a rail and a plain electromagnet", {RAIL, NORMAL}, false},
        {"the pair, one switched off again", {RAIL, RAIL2, RAIL2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllOff();
        for (int tap : c.taps)
            TapElectroMagnet(*electros[tap]);
        Step();
        zv::MeshRenderer& a = *Link(RAIL).beam;
        zv::MeshRenderer& b = *Link(RAIL2).beam;
        // The link works both ways: either both rails have a partner or neither has.
        EXPECT_EQ(Link(RAIL).partner() != nullptr, c.strip);
        EXPECT_EQ(Link(RAIL2).partner() != nullptr, c.strip);
        // Both links know the pair, yet just one of them may draw, or two strips would lie on top
        // of each other. Which one draws is left open.
        EXPECT_EQ(static_cast<int>(a.enabled()) + static_cast<int>(b.enabled()), c.strip ? 1 : 0)
            << "one strip a pair";
        if (!c.strip)
            continue;
        // Follows whichever strip is drawn, so the checks below hold for either rail.
        zv::Transform& strip = (a.enabled() ? a : b).transform();
        glm::vec3 from = electros[RAIL]->transform().position(), to = electros[RAIL2]->transform().position();
        glm::vec3 mid = strip.position();
        // The rails stand at (0, 0, 5) and (-3.5, 0, -5), which puts the middle at x = -1.75 and z
        // = 0.
        EXPECT_NEAR(mid.x, (from.x + to.x) / 2, 1e-3f);
        EXPECT_NEAR(mid.z, (from.z + to.z) / 2, 1e-3f);
        EXPECT_LT(mid.y, 0.1f) << "on the ground";
        // The unit cube's long side runs from one rail to the other, short of both bodies.
        glm::vec3 end = strip.TransformPoint({0, 0, 0.5f});
        float half = glm::length(glm::vec2(end.x - mid.x, end.z - mid.z));
        float distance = glm::length(to - from);
        // The rails are about 10.59 apart, so the strip has to be between roughly 9.39 and 10.09
        // long. That leaves 0.5 to 1.2 in total for the gaps at both ends.
        EXPECT_GT(half * 2, distance - 1.2f);
        EXPECT_LT(half * 2, distance - 0.5f);
        glm::vec2 run(end.x - mid.x, end.z - mid.z), line(to.x - from.x, to.z - from.z);
        // The cross product of two ground vectors is zero when they are parallel. It doesn't
        // matter which rail the strip's end points to.
        EXPECT_NEAR(run.x * line.y - run.y * line.x, 0.0f, 1e-3f) << "along the line between them";
    }
}

// The casing is the touch target and what the characters run into: a
// round upright capsule around everything the player sees of the magnet.
TEST_F(ElectroMagnetLookTest, TouchTargetCoversWhatThePlayerSees) {
    // RAIL2 is left out because it comes from the same template as RAIL.
    for (size_t i : {NORMAL, RAIL, PUSH}) {
        game::ElectroMagnet& e = *electros[i];
        SCOPED_TRACE(e.gameObject().name);
        auto* casing = e.GetComponent<zv::CapsuleCollider>();
        ASSERT_NE(casing, nullptr);
        // Direction 1 is the y axis. The distance check below clamps along y and would measure the
        // wrong shape for a lying capsule.
        ASSERT_EQ(casing->direction, 1) << "upright";
        const zv::Transform& root = e.transform();
        // Half the length of the capsule's inner segment, without the round caps: a height of 2
        // and a radius of 0.5 give 0.5. The clamp below needs this to be at least 0.
        const float half = casing->height * 0.5f - casing->radius;
        const float slack = 0.05f;
        for (zv::MeshRenderer* r : e.gameObject().GetComponentsInChildren<zv::MeshRenderer>()) {
            // A renderer that is switched off shows the player nothing, so the casing need not
            // cover it.
            if (!r->enabled())
                continue;
            auto* filter = r->GetComponent<zv::MeshFilter>();
            ASSERT_NE(filter, nullptr);
            std::shared_ptr<zv::Mesh> mesh = filter->sharedMesh();
            ASSERT_NE(mesh, nullptr);
            float farthest = 0.0f;
            for (const zv::MeshVertex& v : mesh->vertices) {
                // Goes from the part's space through the world into the root's space. The
                // collider's centre, radius and height are given there, so a scale on the placed
                // root cancels out.
                glm::vec3 local = root.InverseTransformPoint(r->transform().TransformPoint(v.position));
                // The nearest point on the inner segment. With a centre at y = 1 and half = 0.5, a
                // vertex at y = 1.8 is measured from y = 1.5, and one at y = 1.2 from its own
                // height.
                glm::vec3 axis = casing->center +
                                 glm::vec3(0.0f, glm::clamp(local.y - casing->center.y, -half, half), 0.0f);
                farthest = std::max(farthest, glm::distance(local, axis));
            }
            // Checked once per renderer with its farthest vertex, so a failure names the part that
            // sticks out and not thousands of vertices.
            EXPECT_LE(farthest, casing->radius + slack) << r->gameObject().name;
        }
    }
}

}  // namespace
}  // namespace zvtest
