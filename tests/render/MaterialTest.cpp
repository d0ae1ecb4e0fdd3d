// SPDX-License-Identifier: MIT
// Materials as data assets and the per-object copies renderers hand out.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "tests/support/EngineTest.h"

namespace {

// Checks that a material loaded from a data asset keeps its authored values while renderers change
// copies of it. Shape() fills a renderer's slots through Resources::Load, so renderers naming the
// same asset share one object until material() or materials() makes a copy for a slot. Putting a
// shared material back into a slot ends the use of that copy. The last two tests work on bare
// Material objects: properties by name, copying, and textures that can't be found.
class MaterialTest : public zvtest::EngineTest {
protected:
    // Materials are added in the order given, so slot i of the renderer holds the i-th name.
    zv::MeshRenderer* Shape(const std::string& name, std::vector<std::string> materials) {
        zv::GameObject* go = scene().CreateGameObject(name);
        go->AddComponent<zv::MeshFilter>()->mesh = "cube";
        auto* r = go->AddComponent<zv::MeshRenderer>();
        for (auto& m : materials)
            r->sharedMaterials.push_back(zv::Resources::Load<zv::Material>(m));
        return r;
    }
};

TEST_F(MaterialTest, LoadsFieldsFromItsDataAsset) {
    auto sky = zv::Resources::Load<zv::Material>("Materials/Sky");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, "sky");
    EXPECT_EQ(sky->renderQueue, zv::Material::QUEUE_OPAQUE);
    EXPECT_FLOAT_EQ(sky->GetColor("_Color2").z, 0.98f);
    auto glass = zv::Resources::Load<zv::Material>("Materials/Glass");
    ASSERT_TRUE(glass);
    EXPECT_TRUE(glass->IsTransparent());
    EXPECT_FALSE(sky->IsTransparent());
}

TEST_F(MaterialTest, CopyChangesStayOnTheirObject) {
    zv::MeshRenderer* a = Shape("A", {"Materials/LitRed"});
    zv::MeshRenderer* b = Shape("B", {"Materials/LitRed"});
    auto asset = zv::Resources::Load<zv::Material>("Materials/LitRed");
    // Taken by value: the asset pointer refers to the shared object, so reading its colour later
    // would not show whether it had changed.
    const glm::vec4 original = asset->color;
    // Everything below depends on this. If the two renderers held separate objects from the start,
    // a change on A could never reach B and the test would prove nothing.
    ASSERT_EQ(a->sharedMaterial(), b->sharedMaterial());

    zv::Material* own = a->material();
    ASSERT_NE(own, nullptr);
    // One change each to a colour, a texture offset and the queue; the checks below look for all
    // three on the asset.
    own->SetColor("_Color", {0.0f, 1.0f, 0.0f, 1.0f});
    own->SetTextureOffset("_MainTex", {0.25f, 0.5f});
    own->renderQueue = 1998;

    EXPECT_EQ(a->material(), own) << "a second call returns the same copy";
    EXPECT_TRUE(a->HasOwnCopy(0));
    EXPECT_FALSE(b->HasOwnCopy(0));
    EXPECT_EQ(b->sharedMaterial(), asset);
    EXPECT_EQ(asset->color, original);
    EXPECT_EQ(asset->GetTextureOffset("_MainTex"), glm::vec2(0.0f));
    EXPECT_EQ(asset->renderQueue, zv::Material::QUEUE_OPAQUE);
    // A freshly loaded user of the asset sees the authored values too.
    zv::MeshRenderer* c = Shape("C", {"Materials/LitRed"});
    // C's copy is made only now, after A's changes, so it shows what the asset holds at this
    // point.
    EXPECT_EQ(c->material()->color, original);
}

TEST_F(MaterialTest, MaterialsCopiesEverySlotOnceAndKeepsCopiesApart) {
    zv::MeshRenderer* a = Shape("A", {"Materials/LitRed", "Materials/LitBlue"});
    zv::MeshRenderer* b = Shape("B", {"Materials/LitRed", "Materials/LitBlue"});
    std::vector<zv::Material*> mats = a->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_NE(mats[0], mats[1]);
    // Comparing the pointers shows that a second call hands out the same copies and makes no new
    // ones.
    EXPECT_EQ(a->materials(), mats);
    for (zv::Material* m : mats)
        m->SetTextureOffset("_MainTex", {0.0f, 0.75f});
    // B's copies are made after A's were changed. Offsets of zero show that they came from the
    // shared materials and not from A's copies.
    std::vector<zv::Material*> others = b->materials();
    EXPECT_NE(others[0], mats[0]);
    EXPECT_EQ(others[0]->GetTextureOffset("_MainTex"), glm::vec2(0.0f));
    EXPECT_EQ(others[1]->GetTextureOffset("_MainTex"), glm::vec2(0.0f));
    // Assigning a shared material again drops the copy for that slot.
    a->sharedMaterials[0] = zv::Resources::Load<zv::Material>("Materials/LitRed");
    EXPECT_FALSE(a->HasOwnCopy(0));
    // With its copy gone, the slot gets a fresh one on the next call.
    EXPECT_NE(a->material(), mats[0]);
}

TEST_F(MaterialTest, PropertiesByNameAndUnknownTextureNames) {
    zv::Material m;
    m.SetColor("_Color3", {0.1f, 0.2f, 0.3f, 1.0f});
    m.SetColor("_EmissionColor", {1.0f, 0.0f, 0.0f, 1.0f});
    m.SetFloat("_Cutoff", 0.3f);
    m.SetTextureOffset("_MainTex", {0.5f, -0.25f});
    m.SetTextureScale("_MainTex", {2.0f, 3.0f});
    EXPECT_EQ(m.color3, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // Reading an unknown colour name gives zero in all four channels.
    EXPECT_EQ(m.GetColor("_Missing"), glm::vec4(0.0f));
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0.3f);
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0.5f, -0.25f));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(2.0f, 3.0f));

    // Writing to an unknown texture name is logged and dropped. The offset of _MainTex is read
    // again to show that the value didn't land there instead.
    m.SetTextureOffset("_BumpMap", {9.0f, 9.0f});
    EXPECT_TRUE(log->Contains("no texture property \"_BumpMap\""));
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0.5f, -0.25f));

    // The copy constructor has to carry over the values set by name as well.
    zv::Material copy(m);
    EXPECT_EQ(copy.GetTextureOffset("_MainTex"), glm::vec2(0.5f, -0.25f));
    EXPECT_EQ(copy.GetColor("_EmissionColor"), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(MaterialTest, MissingTextureIsLoggedAndDrawsPlain) {
    zv::Material m;
    m.texture = "Textures/DoesNotExist";
    EXPECT_EQ(m.mainTexture(), nullptr);
    EXPECT_TRUE(log->Contains("Textures/DoesNotExist"));
    // A path that climbs upwards with ".." gives null too, like a name that isn't there.
    m.texture = "../../etc/passwd";
    EXPECT_EQ(m.mainTexture(), nullptr);
}

}  // namespace
