// SPDX-License-Identifier: MIT
// The order the renderer draws meshes in, and the outlines it adds, checked
// without a GL context.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineTest.h"

namespace {

// Builds small scenes and checks the list that Renderer::BuildDrawList makes of them: which
// renderers are in it, in what order and with which material. Shape() adds one object to the
// scene, and Order() rebuilds the list on each call and reduces it to names, so a test can change
// something and ask again. The outline tests pass the list on to BuildOutlines, whose results
// refer back to it by index. The list must therefore stay as it was while outlines are read.
class DrawListTest : public zvtest::EngineTest {
protected:
    // Each object gets a material of its own, so setting a queue or shader here touches no other
    // shape. The object has no parent, which makes its local position its world position too.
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

// Everything stands at the same spot, so distance cannot decide the order. Ground and Ball share
// queue 2000 with Portal made between them, and a sort that isn't stable could swap the two.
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
    // Both renderers now point at one material, so a queue written to the shared object would move
    // A as well as B.
    b->sharedMaterials[0] = a->sharedMaterials[0];
    // material() gives B a copy of its own and the new queue goes there; A stays at 2000.
    b->material()->renderQueue = 1998;
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A"}));
    b->material()->renderQueue = 2000;
    EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B"}));
}

// From the origin the three are 20, 8 and 2 units away; from z = 30 Near is 28 away, Middle 22 and
// Far 10, which reverses them. Solid comes first both times, because the queue is compared before
// the distance.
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
    // The renderer is skipped, but not silently: the mesh name that led nowhere is in the log.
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
    // The item points at the very material the renderer holds, not at a copy.
    EXPECT_EQ(items[0].material, m.get());
    // An empty material list is a different case from a default-built material in slot 0, which
    // was tested above.
    r->sharedMaterials.clear();
    items = zv::Renderer::BuildDrawList(scene(), glm::vec3(0.0f));
    ASSERT_EQ(items.size(), 1u) << "no material still draws, with a default one";
    EXPECT_EQ(items[0].queue, zv::Material::QUEUE_OPAQUE);
}

// Half the length of each of a matrix's axes: the half-extents of a unit mesh it draws.
glm::vec3 HalfAxes(const glm::mat4& m) {
    // The first three columns are the images of the x, y and z axes. Turning the object leaves
    // their lengths alone, so only scale remains: a scale of (0.7, 1.2, 0.4) gives (0.35, 0.6,
    // 0.2) at any angle. The fourth column, the position, plays no part.
    return 0.5f * glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                            glm::length(glm::vec3(m[2])));
}

TEST_F(DrawListTest, OnlyOutlinedOpaqueSurfacesGetAHullGrownOnEverySideAndBroughtTowardsTheCamera) {
    const glm::vec3 camera(0.0f, 6.0f, -8.0f);
    zv::MeshRenderer* ball = Shape("Ball", 2000, {0, 0.5f, 0});
    ball->outline = 0.05f;
    // The uneven scale shows that the hull grows by a fixed width and not by a factor. Growing
    // each half-extent by 0.05 takes the scale from (0.7, 1.2, 0.4) to (0.8, 1.3, 0.5), a
    // different ratio on each axis.
    ball->transform().SetLocalScale({0.7f, 1.2f, 0.4f});
    ball->transform().SetLocalEulerAngles({0.0f, 30.0f, 10.0f});
    Shape("Plain", 2000, {1, 0.5f, 0});
    Shape("Glass", 3000, {2, 0.5f, 0}, "transparent")->outline = 0.05f;
    zv::MeshRenderer* hidden = Shape("Hidden", 2000, {3, 0.5f, 0});
    hidden->outline = 0.05f;
    hidden->gameObject().SetActive(false);
    auto items = zv::Renderer::BuildDrawList(scene(), camera);
    std::vector<zv::OutlineItem> outlines;
    // The ball is about 9.7 units away, so at 1000 pixels a unit at one unit the least width of
    // 1.5 pixels is only about 0.015 units. The outline's own 0.05 is wider and decides the
    // result.
    zv::Renderer::BuildOutlines(items, camera, 1000.0f, outlines);
    ASSERT_EQ(outlines.size(), 1u) << "the transparent, plain and hidden ones have none";
    // An outline names its renderer by index into items, so that list must not be rebuilt or
    // sorted in between.
    EXPECT_EQ(items[outlines[0].item].renderer, ball);

    glm::mat4 model = ball->transform().localToWorldMatrix();
    const glm::mat4& hull = outlines[0].model;
    glm::vec3 grown = HalfAxes(hull) - HalfAxes(model);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(grown[axis], 0.05f, 1e-4f) << "axis " << axis;
    // Its middle moves straight towards the camera, by less than keeps its
    // back behind the ball's front (the thinnest half-extent is 0.2).
    glm::vec3 middle(model[3]);
    glm::vec3 moved = glm::vec3(hull[3]) - middle;
    glm::vec3 toCamera = glm::normalize(camera - middle);
    // The dot product of two unit vectors is 1 only when they point the same way, so this checks
    // the direction and leaves the length to the next two lines.
    EXPECT_NEAR(glm::dot(glm::normalize(moved), toCamera), 1.0f, 1e-4f);
    EXPECT_GT(glm::length(moved), 0.02f);
    // With half-extent r = 0.2 and width w = 0.05 the limit is sqrt(2rw + w * w) = sqrt(0.0225) =
    // 0.15, the same as sqrt(0.25 * 0.25 - 0.2 * 0.2).
    EXPECT_LT(glm::length(moved), std::sqrt(2.0f * 0.2f * 0.05f + 0.05f * 0.05f));
}

TEST_F(DrawListTest, AFarOutlineKeepsItsLeastWidthOnScreenAndHullsOfOneMeshAndColourGoTogether) {
    const glm::vec3 camera(0.0f, 0.0f, 0.0f);
    zv::MeshRenderer* far = Shape("Far", 2000, {0, 0, 100});
    // At 100 units this width would cover only 0.01 pixels, so the least width has to take over.
    far->outline = 0.01f;
    zv::MeshRenderer* cube = Shape("Cube", 2000, {0, 0, 5});
    cube->GetComponent<zv::MeshFilter>()->mesh = "cube";
    cube->outline = 0.05f;
    zv::MeshRenderer* near = Shape("Near", 2000, {0, 0, 3});
    near->outline = 0.05f;
    zv::MeshRenderer* red = Shape("Red", 2000, {0, 0, 4});
    red->outline = 0.05f;
    red->outlineColor = {1, 0, 0, 1};
    // 100 pixels a unit at one unit: at 100 units, 1.5 pixels is 1.5 units.
    auto items = zv::Renderer::BuildDrawList(scene(), camera);
    std::vector<zv::OutlineItem> outlines;
    zv::Renderer::BuildOutlines(items, camera, 100.0f, outlines);
    ASSERT_EQ(outlines.size(), 4u);
    std::vector<std::string> order;
    for (const zv::OutlineItem& o : outlines) {
        const zv::MeshRenderer* r = items[o.item].renderer;
        order.push_back(r->gameObject().name);
        if (r == far) {
            // The sphere isn't scaled, so one axis speaks for all three. At this distance one
            // pixel is one unit, which is why the growth in units can be compared with a constant
            // in pixels.
            float grown = HalfAxes(o.model).x - HalfAxes(r->transform().localToWorldMatrix()).x;
            EXPECT_NEAR(grown, zv::Renderer::OUTLINE_MIN_PIXELS, 0.02f);
        }
    }
    // The two dark spheres are one instanced draw; the red one and the cube their own.
    auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // Which of the two comes first is left open. In scene order the cube would stand between them,
    // and by distance the red sphere and the cube would, so being neighbours shows that they were
    // grouped.
    EXPECT_EQ(std::abs(at("Far") - at("Near")), 1) << ::testing::PrintToString(order);
}

}  // namespace
