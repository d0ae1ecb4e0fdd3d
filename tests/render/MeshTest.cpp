// SPDX-License-Identifier: MIT
#include <set>
// Generated primitives and OBJ mesh files.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "tests/support/EngineTest.h"

namespace {

// Checks mesh geometry from three sources: primitives made by name, their chains of coarser
// versions, and OBJ text, either loaded through Resources or handed straight to ParseObj.
// ExpectOutwardFaces is the shared test of winding and is used only on shapes where it holds.
// Input that can't be used must give a null result and a message in the log, which the last two
// tests check for meshes and for images.
class MeshTest : public zvtest::EngineTest {};

// Every face of a convex shape must face away from its centre.
void ExpectOutwardFaces(const zv::Mesh& mesh, const std::string& name) {
    // The middle of the bounds serves as the centre, which is enough because it lies inside the
    // convex shapes passed in.
    glm::vec3 center = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    int inward = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
        glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
        glm::vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
        // The cross product points to the side from which a, b, c run counter-clockwise. Its dot
        // product with the line from the centre to the middle of the face is positive when the
        // face looks outwards. A triangle with no area gives 0 and counts as inward.
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, (a + b + c) / 3.0f - center) <= 0.0f)
            ++inward;
    }
    EXPECT_EQ(inward, 0) << name;
}

TEST_F(MeshTest, PrimitivesHaveUnitySizesAndOutwardFaces) {
    struct Case {
        const char* name;
        glm::vec3 size;
        bool convex;
    };
    // The plane and the torus are not marked convex, as the winding test would fail on correct
    // meshes. The plane's faces lie level with its centre, so the dot product is 0, and the faces
    // on the inner side of the ring look towards the centre.
    const Case cases[] = {{"cube", {1, 1, 1}, true},           {"sphere", {1, 1, 1}, true},
                          {"capsule", {1, 2, 1}, true},        {"cylinder", {1, 2, 1}, true},
                          {"cone", {1, 1, 1}, true},           {"plane", {10, 0, 10}, false},
                          {"torus", {1.3f, 0.3f, 1.3f}, false}};
    for (const Case& c : cases) {
        auto mesh = zv::Mesh::Primitive(c.name);
        ASSERT_TRUE(mesh) << c.name;
        glm::vec3 size = mesh->boundsMax - mesh->boundsMin;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(size[k], c.size[k], 1e-3f) << c.name << " axis " << k;
        EXPECT_EQ(mesh->indices.size() % 3, 0u);
        ASSERT_EQ(mesh->subMeshes.size(), 1u);
        if (c.convex)
            ExpectOutwardFaces(*mesh, c.name);
        // The same pointer comes back, so callers asking for one primitive share one mesh.
        EXPECT_EQ(zv::Mesh::Primitive(c.name), mesh) << "made once";
    }
    EXPECT_FALSE(zv::Mesh::Primitive("dodecahedron"));
    auto plane = zv::Mesh::Primitive("plane");
    // The plane can't go through the winding test, so the normal of its first triangle is checked
    // directly.
    glm::vec3 a = plane->vertices[plane->indices[0]].position;
    glm::vec3 n = glm::cross(plane->vertices[plane->indices[1]].position - a,
                             plane->vertices[plane->indices[2]].position - a);
    EXPECT_GT(n.y, 0.0f) << "the plane faces up";
}

TEST_F(MeshTest, CoarserVersionsKeepTheShapeWithFewerTriangles) {
    for (const char* name : {"sphere", "capsule", "cylinder", "cone", "torus"}) {
        auto finest = zv::Mesh::Primitive(name);
        ASSERT_TRUE(finest->coarser) << name;
        int levels = 0;
        // The loop ends at the mesh that has no coarser version. The raw pointers stay valid
        // because finest is held throughout and each mesh holds the next.
        for (const zv::Mesh* m = finest.get(); m->coarser; m = m->coarser.get()) {
            const zv::Mesh& c = *m->coarser;
            ++levels;
            EXPECT_LT(c.indices.size(), m->indices.size()) << name;
            EXPECT_GT(c.curveError, m->curveError) << name;
            EXPECT_EQ(c.subMeshes.size(), m->subMeshes.size()) << name;
            for (int k = 0; k < 3; ++k) {
                // Bounds are compared with the finest mesh and not with the level before, so small
                // differences can't add up along the chain.
                EXPECT_NEAR(c.boundsMin[k], finest->boundsMin[k], 1e-3f) << name << " axis " << k;
                EXPECT_NEAR(c.boundsMax[k], finest->boundsMax[k], 1e-3f) << name << " axis " << k;
            }
            if (std::string(name) != "torus")
                ExpectOutwardFaces(c, name);
        }
        EXPECT_GE(levels, 2) << name;
        EXPECT_EQ(&finest->Detail(0.0f), finest.get()) << name;
        const zv::Mesh* coarsest = &finest->Detail(1e9f);
        EXPECT_FALSE(coarsest->coarser) << name;
        // An allowed error exactly equal to a level's own is enough to choose that level.
        EXPECT_EQ(&finest->Detail(finest->coarser->curveError), finest->coarser.get()) << name;
    }
    // The stated error bounds how far a face strays from the true sphere.
    for (const zv::Mesh* m = zv::Mesh::Primitive("sphere").get(); m; m = m->coarser.get()) {
        float worst = 0.0f;
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            glm::vec3 centroid =
                (m->vertices[m->indices[i]].position + m->vertices[m->indices[i + 1]].position +
                 m->vertices[m->indices[i + 2]].position) /
                3.0f;
            // The sphere's radius is 0.5, and the middle of a flat face lies inside it, so the
            // difference is the depth of the gap there.
            worst = std::max(worst, 0.5f - glm::length(centroid));
        }
        EXPECT_LE(worst, m->curveError) << m->indices.size() / 3 << " triangles";
        // The error has to be tight as well as sufficient: a stated 0.01 passes only if the worst
        // gap is above 0.0025 and at most 0.01.
        EXPECT_GT(worst, m->curveError * 0.25f) << "error stated far too large";
    }
    // A cube has no curves to approximate, so it has no coarser version and an error of 0.
    EXPECT_FALSE(zv::Mesh::Primitive("cube")->coarser);
    EXPECT_EQ(zv::Mesh::Primitive("cube")->curveError, 0.0f);
}

TEST_F(MeshTest, ObjAssetLoadsThroughResources) {
    auto gem = zv::Resources::Load<zv::Mesh>("Meshes/Gem");
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->indices.size(), 16u * 3u);
    ExpectOutwardFaces(*gem, "Meshes/Gem");
    zv::GameObject* go = scene().CreateGameObject("Gem");
    auto* filter = go->AddComponent<zv::MeshFilter>();
    filter->mesh = "Meshes/Gem";
    EXPECT_EQ(filter->sharedMesh(), gem);
    // Changing the name on the same filter changes the mesh it returns, so an earlier result must
    // not stick.
    filter->mesh = "torus";
    EXPECT_EQ(filter->sharedMesh(), zv::Mesh::Primitive("torus"));
}

TEST_F(MeshTest, ObjPolygonsNegativeIndicesAndMaterialGroups) {
    // OBJ indices start at 1, and negative ones count back from the latest vertex: with four
    // vertices, -1, -2, -3 mean 4, 3, 2. The square is split into two triangles of 6 indices, and
    // the Back triangle adds 3, for 9 in all.
    const char* text =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
        "usemtl Front\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
        "usemtl Back\nf -1/-1/-1 -2/-2/-1 -3/-3/-1\n";
    auto mesh = zv::Mesh::ParseObj("Quad", text);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->indices.size(), 9u);
    ASSERT_EQ(mesh->subMeshes.size(), 2u);
    EXPECT_EQ(mesh->subMeshes[0].indexCount, 6u);
    EXPECT_EQ(mesh->subMeshes[1].firstIndex, 6u);
    EXPECT_EQ(mesh->subMeshes[1].indexCount, 3u);
    // The quad's two triangles use all four of its corners.
    std::set<std::pair<float, float>> quadCorners;
    // The four corners have different texture coordinates, so these tell them apart. Two triangles
    // over the same three corners would leave only 3 entries in the set.
    for (size_t i = 0; i < 6; ++i)
        quadCorners.insert({mesh->vertices[mesh->indices[i]].uv.x, mesh->vertices[mesh->indices[i]].uv.y});
    EXPECT_EQ(quadCorners.size(), 4u);
}

TEST_F(MeshTest, ObjWithoutNormalsGetsThemFromItsFaces) {
    // The edges from the first corner are (0, 0, 1) and (1, 0, 0); their cross product is (0, 1,
    // 0), so the normals must point up.
    auto mesh = zv::Mesh::ParseObj("Tri", "v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n");
    ASSERT_TRUE(mesh);
    for (const zv::MeshVertex& v : mesh->vertices)
        EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
}

TEST_F(MeshTest, MalformedObjIsRefusedWithALineNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages are matched as fragments. In the first case the face asks for vertex 3 of two; in
    // the third, 1e39 is beyond the largest float, about 3.4e38; and index 0 is an error because
    // counting starts at 1.
    const Case cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "Bad.obj: Vertex indices out of bounds (line 3.)"},
        {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2\n", "Bad.obj: Degenerated face"},
        {"v 0 0 0\nv 1 1e39 0\nv 0 1 0\nf 1 2 3\n", "Bad.obj: a coordinate is not a number"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/x 2 3\n", "Bad.obj: "},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "zero value for face index. line 4."},
        // Line numbers stay the file's own when faces are grouped by material.
        {"v 0 0 0\nusemtl A\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "zero value for face index. line 5."},
        {"# nothing\n", "no faces"},
        {"", "no faces"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(zv::Mesh::ParseObj("Bad", c.text)) << c.text;
        EXPECT_TRUE(log->Contains(c.message)) << c.message;
    }
}

TEST_F(MeshTest, CorruptImagesAreRefused) {
    // Starts with the PNG marker but has no image after it, so looking at the first bytes alone
    // would not be enough to refuse it.
    const uint8_t notPng[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_FALSE(zv::Texture::Decode("Broken", notPng, sizeof(notPng)));
    EXPECT_TRUE(log->Contains("Texture Broken"));
    EXPECT_FALSE(zv::Texture::Decode("Empty", nullptr, 0));
}

}  // namespace
