// SPDX-License-Identifier: MIT
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Paths.h"
#include "engine/physics/MeshCollider.h"
#include "tests/physics/PhysicsFixture.h"

namespace {

using zvtest::PhysicsTest;

// Casts rays and overlap spheres into small scenes and checks which collider comes back, at what
// distance, and what filters it out. The base fixture's helpers build the shapes, and the expected
// distances follow from their sizes and positions. The mesh tests write OBJ files into a temporary
// assets folder, point the global assets path at it and step physics before they look at the
// result.
class QueryTest : public PhysicsTest {};

// Starts at y = 10 and points straight down, so a hit distance is 10 minus the height of the
// surface.
const zv::Ray DOWN{{0, 10, 0}, {0, -1, 0}};

TEST_F(QueryTest, RaycastFindsTheNearestWithinDistanceAndMask) {
    int magnet = zv::Layers::NameToLayer("Magnet");
    Ground();
    // Centre at 1 and height 1 put the top at 1.5, so the ray travels 8.5. The false leaves the
    // crate without a rigidbody, hence the null check below.
    auto* crate = Box("Crate", {0, 1, 0}, {1, 1, 1}, false);
    crate->SetLayer(magnet);
    zv::RaycastHit hit;
    ASSERT_TRUE(zv::Physics::Raycast(DOWN, hit, 100.0f));
    EXPECT_EQ(hit.gameObject(), crate);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);

    struct Case {
        float maxDistance;
        uint32_t mask;
        const char* expected;
    };
    // The crate is 8.5 along the ray and the ground 10. So 8.4 ends short of both; with Magnet
    // masked out, 9.9 still misses the ground and 10.1 reaches it. A mask of 0 selects no layer at
    // any distance.
    const Case cases[] = {
        {8.4f, zv::Physics::ALL_LAYERS, nullptr},
        {9.9f, ~(1u << magnet), nullptr},
        {10.1f, ~(1u << magnet), "Ground"},
        {100.0f, 1u << magnet, "Crate"},
        {100.0f, 0u, nullptr},
    };
    for (const Case& c : cases) {
        zv::RaycastHit h;
        bool found = zv::Physics::Raycast(DOWN, h, c.maxDistance, c.mask);
        SCOPED_TRACE(std::to_string(c.maxDistance) + " mask " + std::to_string(c.mask));
        EXPECT_EQ(found, c.expected != nullptr);
        if (found && c.expected) {
            EXPECT_EQ(h.gameObject()->name, c.expected);
        }
    }
}

TEST_F(QueryTest, RaysHitTriggersAndIgnoreTheLayerMatrix) {
    int magnet = zv::Layers::NameToLayer("Magnet");
    // Even a layer that collides with nothing is seen by a ray.
    for (int i = 0; i < zv::Layers::COUNT; ++i)
        zv::Layers::SetCollision(magnet, i, false);
    // The top is at 2 + 1 = 3, which gives the distance of 7.
    auto* zone = Box("Zone", {0, 2, 0}, {2, 2, 2}, false);
    zone->GetComponent<zv::BoxCollider>()->isTrigger = true;
    zone->SetLayer(magnet);
    zv::RaycastHit hit;
    ASSERT_TRUE(zv::Physics::Raycast(DOWN, hit, 100.0f));
    EXPECT_EQ(hit.collider, zone->GetComponent<zv::BoxCollider>());
    EXPECT_NEAR(hit.distance, 7.0f, 1e-3f);
}

TEST_F(QueryTest, RayOnABodyChildReportsTheChildAndTheBody) {
    auto* body = scene().CreateGameObject("Body");
    body->transform().SetPosition({0, 2, 0});
    auto* rb = body->AddComponent<zv::Rigidbody>();
    rb->useGravity = false;
    // Positions are in world space even with a parent: the head's top is at 3.25, so the hit is at
    // 6.75. The rigidbody sits on the parent alone.
    auto* child = Box("Head", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, false, &body->transform());
    Box("Belly", {0, 2, 0}, {1, 1, 1}, false, &body->transform())
        ->SetLayer(zv::Layers::NameToLayer("Magnet"));
    zv::RaycastHit hit;
    ASSERT_TRUE(zv::Physics::Raycast(DOWN, hit, 100.0f));
    EXPECT_EQ(hit.gameObject(), child);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_NEAR(hit.distance, 6.75f, 1e-3f);
    // Masking out the head's layer leaves the belly, on its own layer.
    ASSERT_TRUE(zv::Physics::Raycast(DOWN, hit, 100.0f, ~1u));
    EXPECT_EQ(hit.gameObject()->name, "Belly");
    auto all = zv::Physics::RaycastAll(DOWN, 100.0f);
    ASSERT_EQ(all.size(), 2u);
    // One body gives a hit for each collider, nearest first: the head at 6.75, then the belly at
    // 7.5.
    EXPECT_LT(all[0].distance, all[1].distance);
}

TEST_F(QueryTest, OverlapSphereListsTouchingColliders) {
    Box("Near", {1, 0, 0}, {1, 1, 1}, false);
    Box("Far", {5, 0, 0}, {1, 1, 1}, false);
    Sphere("Ball", {-1, 0, 0}, 0.6f, true)->GetComponent<zv::Rigidbody>()->useGravity = false;
    // Near begins 0.5 from the centre and Ball 0.4, both within 0.7; Far begins at 4.5.
    auto found = zv::Physics::OverlapSphere({0, 0, 0}, 0.7f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject().name, "Near");
    EXPECT_EQ(found[1]->gameObject().name, "Ball");
}

class MeshTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        assets = dataDir / "assets";
        std::filesystem::create_directories(assets / "Resources/Meshes");
        // The assets folder is global state, so the old value is kept for TearDown to put back.
        savedAssets = zv::Paths::AssetsFolder();
        zv::Paths::SetAssetsFolder(assets.string());
    }
    void TearDown() override {
        zv::Paths::SetAssetsFolder(savedAssets);
        PhysicsTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(assets / "Resources/Meshes" / (name + ".obj")) << text;
    }
    zv::MeshCollider* Mesh(const std::string& path) {
        auto* o = scene().CreateGameObject("Floor");
        auto* m = o->AddComponent<zv::MeshCollider>();
        m->mesh = path;
        return m;
    }
    std::filesystem::path assets;
    std::string savedAssets;
};

TEST_F(MeshTest, ObjMeshIsAStaticFloor) {
    // The corners run 1, 4, 3, 2 so that the face's winding points up, like its normal.
    Write("Floor", "# a quad\nv -5 0 -5\nv 5 0 -5\nv 5 0 5\nv -5 0 5\nvn 0 1 0\nf 1/1/1 4/4/1 3/3/1 2/2/1\n");
    Mesh("Meshes/Floor");
    auto* ball = Sphere("Ball", {0, 2, 0}, 0.5f, true);
    StepFixed(120);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    zv::RaycastHit hit;
    // Cast at x = 3, z = 3 to pass clear of the ball resting at the origin.
    ASSERT_TRUE(zv::Physics::Raycast({{3, 5, 3}, {0, -1, 0}}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject()->name, "Floor");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
}

TEST_F(MeshTest, BadMeshesAreLoggedAndSkipped) {
    // Corner 9 refers to a vertex that the file does not define.
    Write("Broken", "v 0 0 0\nv 1 0 0\nf 1 2 9\n");
    struct Case {
        const char* path;
        const char* logged;
    };
    const Case cases[] = {
        {"Meshes/Broken", "bad face corner"},
        {"Meshes/Missing", "cannot open"},
        {"../outside", "refused mesh path"},
    };
    for (const Case& c : cases) {
        Mesh(c.path);
        StepFixed(1);
        EXPECT_TRUE(log->Contains(c.logged)) << c.path;
    }
    // None of the three objects may have left a collider behind.
    EXPECT_FALSE(zv::Physics::Raycast({{0, 5, 0}, {0, -1, 0}}, 10.0f));
}

}  // namespace
