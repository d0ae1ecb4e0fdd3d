// SPDX-License-Identifier: MIT
// The resource manager over the real assets: the shop's skin records, the
// theme rotation through the player record, and the short-lived effects.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/BuildInfo.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Sprite.h"
#include "game/data/ResourceManager.h"
#include "game/data/UserData.h"
#include "game/magnets/Magnet.h"
#include "game/play/BodyTag.h"
#include "game/play/RootObject.h"
#include "game/screens/UIManager.h"
#include "tests/support/EngineTest.h"

namespace {

using game::ResourceManager;
using game::UIManager;

// Runs the resource manager next to a real UIManager, which holds the player record that the theme
// rotation reads and changes. The skin tests need Preload() first, because it fills rm->Skin; the
// rotation and effect tests work without it. Rotation results are checked in three places: the sky
// material, the values the UIManager reports and the JSON in the preferences. Effects are found by
// searching the scene frame by frame, as StartParticle is used without a returned object.
class ResourceManagerTest : public zvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        zv::GameObject* managers = scene().CreateGameObject("Managers");
        ui = managers->AddComponent<UIManager>();
        rm = managers->AddComponent<ResourceManager>();
        // UIManager loads the record in its Start.
        Step();
    }

    // Runs the boot's preload to its end.
    void Preload() {
        // Preload is a routine that advances as frames are stepped, so rm->Skin may be read only
        // after the stepping below.
        rm->StartRoutine(rm->Preload());
        StepFixed(2);
    }

    // The stored record as written, before a load brings it into range.
    nlohmann::json Stored() {
        // The last argument turns parse exceptions off, so malformed text gives a discarded value
        // instead of throwing from the parse.
        return nlohmann::json::parse(zv::PlayerPrefs::GetString(game::UserData::PREFS_KEY), nullptr, false);
    }

    // Both point into the current engine's scene, so a test that replaces the engine must fetch
    // them again before using them.
    UIManager* ui = nullptr;
    ResourceManager* rm = nullptr;
};

// --- Skins -------------------------------------------------------------------

TEST_F(ResourceManagerTest, PreloadReadsTheSixtyOneSkinsInIdOrderWithPricesRisingFromZero) {
    Preload();
    ASSERT_EQ(rm->Skin.size(), 61u);
    // Starts below zero so that the first skin's price of 0 passes the strict comparison.
    int lastPrice = -1;
    for (size_t i = 0; i < rm->Skin.size(); ++i) {
        const game::SkinProperty& skin = rm->Skin[i]->skinProperty;
        char id[32];
        // Ids count from 1 and are padded to three digits: index 0 is SK001 and index 41 is SK042.
        std::snprintf(id, sizeof id, "SK%03zu", i + 1);
        EXPECT_EQ(skin.Id(), id);
        EXPECT_GT(skin.Price(), lastPrice) << id;
        lastPrice = skin.Price();
        EXPECT_TRUE(skin.SkinObj()) << id << " has no model";
        ASSERT_TRUE(skin.Icon()) << id << " has no icon";
    }
    EXPECT_EQ(rm->Skin.front()->skinProperty.Price(), 0);
    EXPECT_EQ(rm->FindSkin("SK042"), &rm->Skin[41]->skinProperty);
    EXPECT_EQ(rm->FindSkin("SK062"), nullptr);
    EXPECT_TRUE(log->Errors().empty());
}

TEST_F(ResourceManagerTest, EverySkinIconIsAPictureWithATransparentBackgroundAndTheCharacterInTheMiddle) {
    Preload();
    // Without the exact count, an empty list would pass the loop below with nothing checked.
    ASSERT_EQ(rm->Skin.size(), 61u);
    for (const auto& so : rm->Skin) {
        const game::SkinProperty& skin = so->skinProperty;
        ASSERT_TRUE(skin.Icon()->HasValidTexture()) << skin.Id();
        auto texture = zv::Resources::Load<zv::Texture>(skin.Icon()->texture);
        ASSERT_TRUE(texture) << skin.Id() << ": no picture at " << skin.Icon()->texture;
        // Stops the test before the pixel reads below if the picture is too narrow for them.
        ASSERT_GE(texture->width(), 64);
        const auto& px = texture->pixels();
        // Pixels are four bytes each, row by row, with alpha last: in a picture 64 wide, (1, 1) is
        // byte (64 + 1) * 4 + 3 = 263.
        auto alpha = [&](int x, int y) {
            return px[(static_cast<size_t>(y) * texture->width() + x) * 4 + 3];
        };
        int w = texture->width(), h = texture->height();
        EXPECT_EQ(alpha(1, 1), 0) << skin.Id();
        EXPECT_EQ(alpha(w - 2, h - 2), 0) << skin.Id();
        EXPECT_EQ(alpha(w / 2, h / 2), 255) << skin.Id();
    }
}

// What a skin looks like: every visible part, by name and material.
std::multiset<std::string> Outfit(zv::GameObject& model) {
    // A multiset keeps repeats, so a model with two equal parts differs from a model with one.
    std::multiset<std::string> parts;
    for (zv::MeshRenderer* r : model.GetComponentsInChildren<zv::MeshRenderer>(true)) {
        std::string part = r->gameObject().name;
        // An empty slot still adds "|none", so the number and order of material slots count as
        // part of the look.
        for (const auto& m : r->sharedMaterials)
            part += "|" + (m ? m->path : std::string("none"));
        parts.insert(part);
    }
    return parts;
}

// Every object and component type of a tree, by its path of names.
std::set<std::string> Parts(zv::GameObject& root) {
    // A plain set: siblings with the same name and component type fall together, so this shows
    // that a part is present, not how many there are.
    std::set<std::string> parts;
    // Held in a std::function because the lambda has to call itself by name.
    std::function<void(zv::GameObject&, const std::string&)> walk = [&](zv::GameObject& go,
                                                                        const std::string& at) {
        for (const auto& c : go.components())
            parts.insert(at + ":" + c->typeName());
        for (zv::Transform* child : go.transform().children())
            walk(child->gameObject(), at + "/" + child->gameObject().name);
    };
    // The root's own name is left out, so trees with differently named roots compare equal; a
    // child named Figure is "/Figure" in each.
    walk(root, "");
    return parts;
}

TEST_F(ResourceManagerTest, EverySkinCarriesTheWholeCharacterBody) {
    // The skins are made from the body template by zorvane-skins; a body
    // changed without running the tool again leaves them behind.
    Preload();
    auto body = zv::Resources::LoadTemplate("Prefabs/Parts/KibboBody");
    ASSERT_TRUE(body);
    zv::GameObject* bodyObject = zv::Instantiate(*body, nullptr, false);
    std::set<std::string> wanted = Parts(*bodyObject);
    for (const auto& so : rm->Skin) {
        zv::GameObject* model = zv::Instantiate(*so->skinProperty.SkinObj(), nullptr, false);
        std::set<std::string> has = Parts(*model);
        for (const std::string& part : wanted) {
            // Hats take the place of the body's tuft.
            if (part.rfind("/Figure/Cap", 0) == 0)
                continue;
            // Looks in one direction only: a skin may add parts of its own, but may not lack one
            // of the body's.
            EXPECT_TRUE(has.count(part)) << so->skinProperty.Id() << " lacks " << part;
        }
        zv::Destroy(model);
    }
    zv::Destroy(bodyObject);
    Step();
}

TEST_F(ResourceManagerTest, SkinsAreDifferentCharactersThatAllMoveAlike) {
    Preload();
    ASSERT_EQ(rm->Skin.size(), 61u);
    std::set<std::multiset<std::string>> outfits;
    for (const auto& so : rm->Skin) {
        const std::string& id = so->skinProperty.Id();
        // Each skin has two templates and both must pass the physics checks, which makes 122
        // models for 61 skins.
        for (const std::string& path : {"Prefabs/MagnetableObject/" + id, "Prefabs/" + id}) {
            auto prefab = zv::Resources::LoadTemplate(path);
            ASSERT_TRUE(prefab) << path;
            zv::GameObject* model = zv::Instantiate(*prefab, nullptr, false);
            ASSERT_TRUE(model) << path;
            // The physics of every skin is the character body's: the look changes, the puzzle does not.
            auto* body = model->GetComponent<zv::Rigidbody>();
            ASSERT_TRUE(body) << path;
            EXPECT_FLOAT_EQ(body->mass, 1.0f) << path;
            EXPECT_TRUE(model->GetComponent<game::RootObject>()) << path;
            EXPECT_EQ(model->GetComponentsInChildren<game::Magnet>(true).size(), 1u) << path;
            EXPECT_EQ(model->GetComponentsInChildren<zv::Collider>(true).size(), 1u) << path;
            EXPECT_EQ(model->GetComponentsInChildren<game::BodyTag>(true).size(), 1u) << path;
            // Only one of the two templates goes into the comparison, so that each skin
            // contributes a single outfit.
            if (path.rfind("Prefabs/MagnetableObject/", 0) == 0)
                outfits.insert(Outfit(*model));
            zv::Destroy(model);
        }
    }
    // Equal outfits fall together in the set, so one matching pair would leave 60.
    EXPECT_EQ(outfits.size(), 61u) << "two skins are dressed exactly alike";
    EXPECT_TRUE(log->Errors().empty());
    Step();
}

// --- Theme rotation ---------------------------------------------------------

struct ThemeStep {
    // Counted from 1, as the running number of SetTheme calls since the fresh record.
    int call;
    bool skyChanges;
    // Half the index of the theme's first colour; -1 where the sky stays, and then it is not used
    // as an index.
    int skyThemeApplied;
    const char* wornAfter;
};

TEST_F(ResourceManagerTest, AFreshRecordChangesTheSkyEveryFourthCallAndTheSkinOnTheSecondAndEverySixth) {
    ASSERT_TRUE(rm->skyBoxMat);
    // Taken before the first call, to show that call 1 leaves the material's own colour in place.
    const glm::vec4 authoredTop = rm->skyBoxMat->GetColor("_Color2");
    // Call: does the sky change, to which theme's colours, and the worn skin after it.
    const std::vector<ThemeStep> table = {
        {1, false, -1, "SK001"}, {2, false, -1, "SK002"}, {3, false, -1, "SK002"},  {4, true, 0, "SK002"},
        {5, false, -1, "SK002"}, {6, false, -1, "SK002"}, {7, false, -1, "SK002"},  {8, true, 1, "SK003"},
        {9, false, -1, "SK003"}, {12, true, 2, "SK003"},  {14, false, -1, "SK001"}, {16, true, 0, "SK001"},
        {20, true, 1, "SK002"},
    };
    int calls = 0;
    glm::vec4 lastTop = authoredTop;
    for (const ThemeStep& step : table) {
        // Makes the calls the table leaves out: between the rows for 9 and 12, calls 10 and 11 run
        // unchecked.
        while (calls < step.call - 1) {
            rm->SetTheme();
            ++calls;
        }
        // Read after the left-out calls, so the comparison covers this one call alone.
        lastTop = rm->skyBoxMat->GetColor("_Color2");
        rm->SetTheme();
        ++calls;
        glm::vec4 top = rm->skyBoxMat->GetColor("_Color2");
        if (step.skyChanges) {
            // Each theme owns two neighbouring colours, top first: theme 2 uses entries 4 and 5.
            EXPECT_EQ(top, rm->skyBoxColorCollector[2 * step.skyThemeApplied]) << "call " << step.call;
            EXPECT_EQ(rm->skyBoxMat->GetColor("_Color3"),
                      rm->skyBoxColorCollector[2 * step.skyThemeApplied + 1])
                << "call " << step.call;
        } else {
            EXPECT_EQ(top, lastTop) << "call " << step.call << " changed the sky";
        }
        EXPECT_EQ(ui->EquippedSkin(), step.wornAfter) << "call " << step.call;
        // Every step is saved as it happens.
        EXPECT_EQ(Stored()["equippedSkin"], step.wornAfter) << "call " << step.call;
        EXPECT_EQ(Stored()["skyCounter"], ui->SkyCounter());
        // The skin counter is at 5 after one call, so the second completes a round of six and
        // resets it; the next skin changes come at calls 8, 14 and 20. The sky counter is at 1, so
        // its first change waits for call 4.
        if (step.call == 1) {
            EXPECT_EQ(ui->SkyCounter(), 1);
            EXPECT_EQ(ui->SkinCounter(), 5);
            EXPECT_EQ(top, authoredTop);
        }
        if (step.call == 2) {
            EXPECT_EQ(ui->SkinCounter(), 0);
            EXPECT_EQ(ui->SkinTheme(), 2);
        }
    }
}

TEST_F(ResourceManagerTest, TheRotationsWrapAround) {
    // Both counters stand one call before their change and both themes on their last value, so a
    // single SetTheme has to wrap all four.
    ui->SetSkyCounter(3);
    ui->SetSkyTheme(2);
    ui->SetSkinCounter(5);
    ui->SetSkinTheme(3);
    ui->SetEquippedSkin("SK040");
    rm->SetTheme();
    // The sky applies the stored theme and then moves on: theme 2 gives colours 4 and 5, and 0 is
    // stored for next time. The skin moves on first and then dresses: theme 3 becomes 1, which is
    // SK001.
    EXPECT_EQ(rm->skyBoxMat->GetColor("_Color2"), rm->skyBoxColorCollector[4]);
    EXPECT_EQ(rm->skyBoxMat->GetColor("_Color3"), rm->skyBoxColorCollector[5]);
    EXPECT_EQ(ui->SkyTheme(), 0);
    EXPECT_EQ(ui->SkyCounter(), 0);
    EXPECT_EQ(ui->SkinTheme(), 1);
    EXPECT_EQ(ui->SkinCounter(), 0);
    // The rotation replaces whatever the shop had put on.
    EXPECT_EQ(ui->EquippedSkin(), "SK001");
    nlohmann::json stored = Stored();
    EXPECT_EQ(stored["skyTheme"], 0);
    EXPECT_EQ(stored["skintheme"], 1);
    EXPECT_EQ(stored["equippedSkin"], "SK001");
}

TEST_F(ResourceManagerTest, ASkinPutOnByTheRotationIsStillWornAfterARestart) {
    // One call short of a change, so the next SetTheme puts on a skin the player does not own.
    ui->SetSkinCounter(5);
    rm->SetTheme();
    ASSERT_EQ(ui->EquippedSkin(), "SK002");
    ASSERT_EQ(ui->CollectedSkin(), std::vector<std::string>{"SK001"}) << "the rotation buys nothing";
    // The next start: a new engine over the same save folder.
    engine.reset();
    zv::EngineOptions options;
    options.dataDir = dataDir.string();
    engine = std::make_unique<zv::Engine>(options);
    // No ResourceManager is added this time, so the skin seen below can come only from the stored
    // record.
    ui = scene().CreateGameObject("Managers")->AddComponent<UIManager>();
    Step();
    EXPECT_EQ(ui->EquippedSkin(), "SK002");
    EXPECT_EQ(ui->CollectedSkin(), std::vector<std::string>{"SK001"});
}

TEST_F(ResourceManagerTest, TheAKeyAdvancesTheRotationOncePerPressInDevelopmentBuildsOnly) {
    PressKey(zv::Key::A);
    Step();
    zv::Input::KeyUp(zv::Key::A);
    // Further frames after the release: a counter still at 1 shows that the press was counted
    // once, not once per frame.
    Step(3);
    EXPECT_EQ(ui->SkyCounter(), 1);
    EXPECT_EQ(ui->SkinCounter(), 5);
    // A player's build leaves the record and the worn skin alone.
    const std::string worn = ui->EquippedSkin();
    zv::BuildInfo::SetDevelopmentBuild(false);
    // If the key still worked, the first of these presses would already complete the skin's six
    // calls and change what is worn.
    for (int press = 0; press < 3; ++press) {
        PressKey(zv::Key::A);
        Step();
        zv::Input::KeyUp(zv::Key::A);
        Step();
    }
    // Switched back before the checks, so the flag is not left off for whatever runs next.
    zv::BuildInfo::SetDevelopmentBuild(true);
    EXPECT_EQ(ui->SkyCounter(), 1);
    EXPECT_EQ(ui->SkinCounter(), 5);
    EXPECT_EQ(ui->EquippedSkin(), worn);
}

TEST_F(ResourceManagerTest, ASkyThemeWithoutColoursLeavesTheSkyAsItIsWithALogLine) {
    const glm::vec4 top = rm->skyBoxMat->GetColor("_Color2");
    // Themes 0 to 2 have colours, so -1 and 3 lie just outside each end and 40 far beyond.
    for (int bad : {-1, 3, 40}) {
        rm->SetSkyBoxColor(bad);
        EXPECT_EQ(rm->skyBoxMat->GetColor("_Color2"), top) << bad;
    }
    EXPECT_EQ(log->Count("no colours for sky theme"), 3);
    // Five colours leave theme 2 with its first, entry 4, but not its second, entry 5; half a pair
    // must not be applied.
    rm->skyBoxColorCollector.resize(5);
    rm->SetSkyBoxColor(2);
    EXPECT_EQ(rm->skyBoxMat->GetColor("_Color2"), top);
}

// --- Effects -----------------------------------------------------------------

std::vector<zv::GameObject*> Named(zv::Scene& scene, const std::string& name) {
    std::vector<zv::GameObject*> out;
    for (zv::ParticleSystem* p : scene.FindObjectsOfType<zv::ParticleSystem>()) {
        // Only a parentless object counts, so particle systems nested inside an effect do not add
        // to the number of effects.
        if (p->gameObject().name == name && !p->gameObject().transform().parent())
            out.push_back(&p->gameObject());
    }
    return out;
}

TEST_F(ResourceManagerTest, TwoEffectsInOneFrameAreIndependentAndEachGoesAboutASecondAfterItIsPlaced) {
    const glm::vec3 a{1.0f, 0.5f, 2.0f}, b{-3.0f, 0.5f, 4.0f};
    rm->StartParticle("RoundHit", a);
    rm->StartParticle("RoundHit", b);
    double placedAt = -1.0;
    double goneAt = -1.0;
    // Gathers every object seen over the whole run: two calls must give two objects, neither
    // shared nor joined by a third.
    std::set<zv::GameObject*> seen;
    // The frame limit makes an effect that never goes fail the checks below instead of looping
    // forever.
    for (int frame = 0; frame < 120 && goneAt < 0.0; ++frame) {
        Step();
        std::vector<zv::GameObject*> now = Named(scene(), "RoundHit");
        for (zv::GameObject* go : now)
            seen.insert(go);
        // The second is timed from the first frame with both effects at their places. Either
        // pairing is accepted, because the search promises no order.
        if (placedAt < 0.0 && now.size() == 2) {
            glm::vec3 p0 = now[0]->transform().position(), p1 = now[1]->transform().position();
            if ((p0 == a && p1 == b) || (p0 == b && p1 == a))
                placedAt = zv::Time::time;
        }
        if (placedAt >= 0.0 && now.empty())
            goneAt = zv::Time::time;
    }
    EXPECT_EQ(seen.size(), 2u);
    ASSERT_GE(placedAt, 0.0) << "the two effects were never both in place";
    ASSERT_GE(goneAt, 0.0) << "the effects were never removed";
    EXPECT_NEAR(goneAt - placedAt, 1.0, 0.1);
}

TEST_F(ResourceManagerTest, EveryEffectNameHasAPlayingEffectAndAMissingOneShowsNothing) {
    for (const char* name :
         {"StarExplosionOrange", "CoinsText", "RoundHit", "CompleteSection", "TallExplosionFire"}) {
        auto prefab = zv::Resources::LoadTemplate(std::string(ResourceManager::PARTICLE_PATH) + name);
        ASSERT_TRUE(prefab) << name;
        zv::GameObject* made = zv::Instantiate(*prefab, nullptr, false);
        Step(3);
        int particles = 0;
        // Summed over the whole tree, so an effect whose particles come only from its children
        // still counts as playing.
        for (zv::ParticleSystem* p : made->GetComponentsInChildren<zv::ParticleSystem>())
            particles += p->particleCount();
        EXPECT_GT(particles, 0) << name << " shows nothing";
        zv::Destroy(made);
    }
    Step();
    // A name without a template must survive a run of frames and leave a log line as its only
    // trace.
    rm->StartParticle("NoSuchEffect", {0.0f, 0.0f, 0.0f});
    Step(60);
    EXPECT_TRUE(log->Contains("no effect template at \"Prefabs/VFX/NoSuchEffect\""));
}

// Every particle of an effect bursts where the effect was asked for, from
// its very first frame: never at the scene's origin it was made at.
TEST_F(ResourceManagerTest, EffectsBurstAtTheWorldPositionAskedFor) {
    const glm::vec3 at{7.0f, 2.0f, 12.0f};
    for (const char* name :
         {"StarExplosionOrange", "CoinsText", "RoundHit", "CompleteSection", "TallExplosionFire"}) {
        SCOPED_TRACE(name);
        rm->StartParticle(name, at);
        int seen = 0;
        float farthest = 0.0f;  // of particles just born: where the effect emits
        for (int frame = 0; frame < 90; ++frame) {
            Step();
            for (zv::GameObject* go : Named(scene(), name)) {
                for (zv::ParticleSystem* p : go->GetComponentsInChildren<zv::ParticleSystem>()) {
                    for (const zv::Particle& particle : p->particles()) {
                        ++seen;
                        glm::vec3 offset = p->WorldPosition(particle) - at;
                        // Older particles have had time to fly away, so only those up to 0.1 old
                        // tell where the effect emits.
                        if (particle.age <= 0.1f)
                            farthest = std::max(farthest, glm::length(offset));
                    }
                }
            }
        }
        // If no particle was ever seen, farthest would stay 0 and the distance check would pass
        // for nothing.
        EXPECT_GT(seen, 0);
        // The scene's origin is about 14 from the chosen point (the root of 49 + 4 + 144), so a
        // burst there is far over this limit, while the effect's own spread has room.
        EXPECT_LT(farthest, 2.5f) << "a particle was born " << farthest << " from the effect";
    }
}

}  // namespace
