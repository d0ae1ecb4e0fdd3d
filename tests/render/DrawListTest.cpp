// SPDX-License-Identifier: MIT
// The order the renderer draws meshes in, checked without a GL context.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineTest.h"

namespace {

class DrawListTest : public zvtest::EngineTest {
protected:
    zv::MeshRenderer* Shape(const std::string& name, int queue, glm::vec3 position,
                            const std::string& shader = "lit") {
        zv::GameObject* go = scene().CreateGameObject(name);
        go->transform().SetLocalPosition(position);
        go->AddComponent<zv::MeshFilter>()->mesh = "sphere";
        auto* r = go->AddComponent<zv::MeshRenderer>();
        auto m = std::make_shared<zv::Material>();
        m->renderQueue = queue;
        m->shader = shader;
        r->SetSharedMaterial(m);
        return r;
    }
    std::vector<std::string> Order(glm::vec3 camera = glm::vec3(0.0f)) {
        std::vector<std::string> names;
        for (const zv::DrawItem& item : zv::Renderer::BuildDrawList(scene(), camera)) {
            names.push_back(item.renderer->gameObject().name);
        }
        return names;
    }
};

TEST_F(DrawListTest, LowerQueuesDrawFirstAndEqualQueuesKeepSceneOrder) {
    Shape("Glass", 3000, {0, 0, 5});
    Shape("Ground", 2000, {0, 0, 5});
    Shape("Portal", 1998, {0, 0, 5});
    Shape("Ball", 2000, {0, 0, 5});
    Shape("Overlay", 2450, {0, 0, 5});
    EXPECT_EQ(Order(), (std::vector<std::string>{"Portal", "Ground", "Ball", "Overlay", "Glass"}));
}

TEST_F(DrawListTest, ChangingACopysQueueMovesOnlyThatObject) {
    zv::MeshRenderer* a = Shape("A", 2000, {0, 0, 5});
    zv::MeshRenderer* b = Shape("B", 2000, {0, 0, 5});
    b->sharedMaterials[0] = a->sharedMaterials[0];
    b->material()->renderQueue = 1998;
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A"}));
    b->material()->renderQueue = 2000;
    EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DrawListTest, TransparentSurfacesDrawBackToFront) {
    Shape("Near", 3000, {0, 0, 2}, "transparent");
    Shape("Far", 3000, {0, 0, 20}, "transparent");
    Shape("Middle", 3000, {0, 0, 8}, "transparent");
    Shape("Solid", 2000, {0, 0, 50});
    EXPECT_EQ(Order(), (std::vector<std::string>{"Solid", "Far", "Middle", "Near"}));
    // Seen from the other side the order turns round.
    EXPECT_EQ(Order({0, 0, 30}), (std::vector<std::string>{"Solid", "Near", "Middle", "Far"}));
}

TEST_F(DrawListTest, InactiveDisabledAndMeshlessRenderersAreLeftOut) {
    Shape("Shown", 2000, {0, 0, 5});
    Shape("Hidden", 2000, {0, 0, 5})->gameObject().SetActive(false);
    Shape("Off", 2000, {0, 0, 5})->SetEnabled(false);
    Shape("NoMesh", 2000, {0, 0, 5})->GetComponent<zv::MeshFilter>()->mesh = "Meshes/Nothing";
    EXPECT_EQ(Order(), (std::vector<std::string>{"Shown"}));
    EXPECT_TRUE(log->Contains("Meshes/Nothing"));
}

TEST_F(DrawListTest, RendererWithoutMaterialsDrawsWithTheDefault) {
    zv::GameObject* go = scene().CreateGameObject("Gem");
    go->AddComponent<zv::MeshFilter>()->mesh = "cube";
    auto* r = go->AddComponent<zv::MeshRenderer>();
    auto m = std::make_shared<zv::Material>();
    r->SetSharedMaterial(m);
    auto items = zv::Renderer::BuildDrawList(scene(), glm::vec3(0.0f));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].material, m.get());
    r->sharedMaterials.clear();
    items = zv::Renderer::BuildDrawList(scene(), glm::vec3(0.0f));
    ASSERT_EQ(items.size(), 1u) << "no material still draws, with a default one";
    EXPECT_EQ(items[0].queue, zv::Material::QUEUE_OPAQUE);
}

}  // namespace
