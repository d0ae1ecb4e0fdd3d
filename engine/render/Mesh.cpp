// SPDX-License-Identifier: MIT
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <tiny_obj_loader.h>
#include <glm/gtc/constants.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {

// Builds the meshes the renderer draws, either as named primitives or from OBJ text. Round
// primitives are profiles swept about the y axis by Lathe(), and AddOriented() settles each
// triangle's winding from its normals, so builders need not care about corner direction.
// Mesh::Primitive() builds a shape once, links coarser versions behind it and shares it; Detail()
// walks that chain. ParseObj() checks the file's data before turning it into indexed vertices.
// Both routes end in Finish(), which fills in the bounds and the default sub-mesh.
constexpr float PI = glm::pi<float>();
// Columns round the axis of the finest lathed primitives; each coarser
// version halves them, down to COARSEST_SEGMENTS.
constexpr int SEGMENTS = 32;
// Capsules divide the segment count by 4 and tori by 2, so at 8 a capsule cap still has 2 steps
// and a torus tube 4 sides. Much lower values would leave no steps to divide by.
constexpr int COARSEST_SEGMENTS = 8;
// Refuse OBJ files past this many vertices: far beyond any model this game
// draws, so most likely corrupt.
constexpr size_t MAX_OBJ_VERTICES = 2'000'000;
// Largest coordinate taken from an OBJ file (models are a few units across).
constexpr float MAX_OBJ_COORDINATE = 1e6f;

// Adds a triangle whose front faces the way its vertices' normals point.
void AddOriented(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    const glm::vec3& pa = m.vertices[a].position;
    // The cross product's length is twice the triangle's area, so triangles collapsed to a line or
    // point are dropped here. Lathe() relies on this at poles and tips, where one edge of the quad
    // has no length.
    glm::vec3 n = glm::cross(m.vertices[b].position - pa, m.vertices[c].position - pa);
    if (glm::dot(n, n) < 1e-14f)
        return;
    glm::vec3 avg = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    // The face looks away from its normals, and swapping two corners reverses the winding.
    if (glm::dot(n, avg) < 0.0f)
        std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The corners must follow each other round the quad, in either direction; it is split along a-c.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddOriented(m, a, b, c);
    AddOriented(m, a, c, d);
}

// One ring of a lathed shape: its distance from the axis, its height, and the normal and texture v
// shared by the whole ring. The normal must not be zero, since Lathe() normalizes it.
struct ProfilePoint {
    float radius;
    float y;
    glm::vec2 normal;  // (outward, up)
    float v;
};

// Sweeps a profile (from top to bottom) once around the y axis.
void Lathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices start after the vertices already there, so a cylinder can add its caps to its side.
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        // One column more than there are segments: the last lies on the first but has u = 1
        // instead of 0, so the texture does not run backwards across the closing face.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float a = u * 2.0f * PI;
            glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
            MeshVertex v;
            v.position = dir * p.radius + glm::vec3(0.0f, p.y, 0.0f);
            v.normal = glm::normalize(dir * p.normal.x + glm::vec3(0.0f, p.normal.y, 0.0f));
            v.uv = {u, p.v};
            m.vertices.push_back(v);
        }
    }
    const auto columns = static_cast<uint32_t>(segments);
    const uint32_t row = columns + 1;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty profile.
    for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
        for (uint32_t s = 0; s < columns; ++s) {
            // With 32 segments a row has 33 vertices, so ring 1, column 2 starts at base + 35 and
            // its quad is 35, 36, 69, 68 past base.
            uint32_t a = base + i * row + s;
            AddQuad(m, a, a + 1, a + row + 1, a + row);
        }
    }
}

// Angles are in radians from straight outward, with PI / 2 at the top. Gives steps + 1 points,
// both ends included, and needs at least one step. On a circle the direction from the centre is
// also the normal.
std::vector<ProfilePoint> Arc(float radius, float centerY, float fromAngle, float toAngle, int steps,
                              float v0, float v1) {
    std::vector<ProfilePoint> out;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float a = fromAngle + (toAngle - fromAngle) * t;
        glm::vec2 n(std::cos(a), std::sin(a));
        out.push_back({radius * n.x, centerY + radius * n.y, n, v0 + (v1 - v0) * t});
    }
    return out;
}

// A disc is a lathed profile from the centre to the rim. The centre ring has no radius, so one
// triangle of each quad vanishes and a fan remains.
void Disc(Mesh& m, float radius, float y, bool up, int segments) {
    float ny = up ? 1.0f : -1.0f;
    Lathe(m, {{0.0f, y, {0.0f, ny}, 0.5f}, {radius, y, {0.0f, ny}, 0.0f}}, segments);
}

// Furthest a chord of a circle of `radius` cut in `segments` strays from it.
float ChordError(float radius, int segments) {
    // For radius 0.5 this gives about 0.0024 with 32 segments and 0.038 with 8.
    return radius * (1.0f - std::cos(PI / static_cast<float>(segments)));
}

std::shared_ptr<Mesh> MakeCube() {
    auto m = std::make_shared<Mesh>();
    // Faces share no vertices, because each needs its own flat normal: 24 vertices in all.
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // The top and bottom faces need another up vector; crossing y with their own normal would
        // give zero.
        glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        glm::vec3 right = glm::cross(up, n);
        auto base = static_cast<uint32_t>(m->vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            MeshVertex v;
            // For n = +z, right is +x and up is +y, so corner (-1, -1) lands at (-0.5, -0.5, 0.5)
            // with uv (0, 0).
            v.position = 0.5f * (n + right * c.x + up * c.y);
            v.normal = n;
            v.uv = c * 0.5f + 0.5f;
            m->vertices.push_back(v);
        }
        AddQuad(*m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

std::shared_ptr<Mesh> MakePlane() {
    auto m = std::make_shared<Mesh>();
    // 10 x 10 cells of one unit each, centred on the origin, need 11 x 11 vertices.
    constexpr int CELLS = 10;
    for (int z = 0; z <= CELLS; ++z) {
        for (int x = 0; x <= CELLS; ++x) {
            MeshVertex v;
            v.uv = {static_cast<float>(x) / CELLS, static_cast<float>(z) / CELLS};
            v.position = {(v.uv.x - 0.5f) * 10.0f, 0.0f, (v.uv.y - 0.5f) * 10.0f};
            v.normal = {0, 1, 0};
            m->vertices.push_back(v);
        }
    }
    for (uint32_t z = 0; z < CELLS; ++z) {
        for (uint32_t x = 0; x < CELLS; ++x) {
            uint32_t a = z * (CELLS + 1) + x;
            AddQuad(*m, a, a + 1, a + CELLS + 2, a + CELLS + 1);
        }
    }
    return m;
}

std::shared_ptr<Mesh> MakeSphere(int segments) {
    auto m = std::make_shared<Mesh>();
    // Half as many steps from pole to pole as columns round keeps the angles equal: 180 / 16 and
    // 360 / 32 are both 11.25 degrees.
    Lathe(*m, Arc(0.5f, 0.0f, PI / 2, -PI / 2, segments / 2, 1.0f, 0.0f), segments);
    // Curved both ways: a face's middle sinks by both chords.
    m->curveError = 2.0f * ChordError(0.5f, segments);
    return m;
}

std::shared_ptr<Mesh> MakeCapsule(int segments) {
    auto m = std::make_shared<Mesh>();
    auto profile = Arc(0.5f, 0.5f, PI / 2, 0.0f, segments / 4, 1.0f, 0.75f);
    auto lower = Arc(0.5f, -0.5f, 0.0f, -PI / 2, segments / 4, 0.25f, 0.0f);
    // The two caps are centred at y = 0.5 and -0.5. Joining their profiles makes Lathe() bridge
    // the gap with the straight side, from v 0.75 to 0.25; both rings there point straight
    // outward, so the shading runs on smoothly.
    profile.insert(profile.end(), lower.begin(), lower.end());
    Lathe(*m, profile, segments);
    m->curveError = 2.0f * ChordError(0.5f, segments);
    return m;
}

std::shared_ptr<Mesh> MakeCylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    Lathe(*m, {{0.5f, 1.0f, {1, 0}, 1.0f}, {0.5f, -1.0f, {1, 0}, 0.0f}}, segments);
    // The caps bring their own rim vertices, which keeps the edge sharp.
    Disc(*m, 0.5f, 1.0f, true, segments);
    Disc(*m, 0.5f, -1.0f, false, segments);
    // The side is straight along the axis, so only one chord counts.
    m->curveError = ChordError(0.5f, segments);
    return m;
}

std::shared_ptr<Mesh> MakeCone(int segments) {
    auto m = std::make_shared<Mesh>();
    // The side runs 0.5 outward over a drop of 1, and (1, 0.5) is perpendicular to (0.5, -1).
    glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    // The tip is a ring of zero radius so each side column has its own normal.
    Lathe(*m, {{0.0f, 0.5f, n, 1.0f}, {0.5f, -0.5f, n, 0.0f}}, segments);
    Disc(*m, 0.5f, -0.5f, false, segments);
    m->curveError = ChordError(0.5f, segments);
    return m;
}

std::shared_ptr<Mesh> MakeTorus(int segments) {
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    const int tube = segments / 2;
    for (int i = 0; i <= tube; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(tube);
        // Starts at the top of the tube and goes all the way round. The last ring repeats the
        // first with v = 0 instead of 1, again for the texture seam.
        float a = PI / 2 + t * 2.0f * PI;
        glm::vec2 n(std::cos(a), std::sin(a));
        profile.push_back({0.5f + 0.15f * n.x, 0.15f * n.y, n, 1.0f - t});
    }
    Lathe(*m, profile, segments);
    // Uses the outer radius, 0.5 + 0.15, where the chords round the axis stray furthest.
    m->curveError = ChordError(0.65f, segments) + ChordError(0.15f, tube);
    return m;
}

// Returns a mesh without path or bounds, which Primitive() adds. The names must match
// IsPrimitiveName(); `segments` does not affect the cube or plane.
std::shared_ptr<Mesh> MakePrimitive(const std::string& name, int segments) {
    if (name == "cube")
        return MakeCube();
    if (name == "plane")
        return MakePlane();
    if (name == "sphere")
        return MakeSphere(segments);
    if (name == "capsule")
        return MakeCapsule(segments);
    if (name == "cylinder")
        return MakeCylinder(segments);
    if (name == "cone")
        return MakeCone(segments);
    if (name == "torus")
        return MakeTorus(segments);
    return nullptr;
}

std::shared_ptr<Asset> LoadObjFile(const std::string& file, const std::string& resourcePath) {
    std::string text, error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, text, error) != FileReadResult::READ) {
        Log::Error("Mesh: ", file, " ", error.empty() ? "does not exist" : error);
        return nullptr;
    }
    return Mesh::ParseObj(resourcePath, text);
}

// Registers the loader during static initialisation. The order of that across source files is not
// fixed, so RegisterLoader must not depend on another file's global being constructed already.
const bool objLoaderRegistered = (Resources::RegisterLoader(".obj", LoadObjFile), true);

}  // namespace

Mesh::~Mesh() {
    // Does nothing for a mesh not uploaded in the current context.
    GpuContext::ReleaseBuffers(gpuVao, gpuVbo, gpuIbo, gpuContext);
}

// Call once vertices and indices are complete: an existing sub-mesh list is kept as it is, and the
// default one records the index count of this moment.
void Mesh::Finish() {
    if (subMeshes.empty())
        subMeshes.push_back({0, static_cast<uint32_t>(indices.size())});
    if (vertices.empty())
        return;
    // Starting from a real vertex keeps the origin out of the bounds of a mesh that lies away from
    // it. Without vertices the bounds stay unchanged.
    boundsMin = boundsMax = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

bool Mesh::IsPrimitiveName(const std::string& name) {
    return name == "cube" || name == "sphere" || name == "capsule" || name == "cylinder" || name == "plane" ||
           name == "cone" || name == "torus";
}

std::shared_ptr<Mesh> Mesh::Primitive(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Mesh>> made;
    // Held while building too, so two threads asking for the same name get the same mesh.
    std::lock_guard lock(mutex);
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    std::shared_ptr<Mesh> m = MakePrimitive(name, SEGMENTS);
    if (!m)
        return nullptr;
    m->path = name;
    m->Finish();
    if (m->curveError > 0.0f) {
        // Each version hangs from the one before it: 32 columns, then 16, then 8. All are finished
        // before the mesh enters the cache, where other threads can find it.
        Mesh* finer = m.get();
        for (int segments = SEGMENTS / 2; segments >= COARSEST_SEGMENTS; segments /= 2) {
            finer->coarser = MakePrimitive(name, segments);
            finer = finer->coarser.get();
            finer->path = name;
            finer->Finish();
        }
    }
    made[name] = m;
    return m;
}

// Picks the coarsest version whose curve error still fits, in the mesh's own units. A sphere's
// versions err by about 0.005, 0.019 and 0.076, so an allowance of 0.03 gives the one with 16
// columns. The walk stops at the first that does not fit, and the finest is returned even if it
// exceeds the allowance. The reference lives only as long as this mesh.
const Mesh& Mesh::Detail(float allowedError) const {
    const Mesh* pick = this;
    while (pick->coarser && pick->coarser->curveError <= allowedError)
        pick = pick->coarser.get();
    return *pick;
}

// Returns nullptr after logging the reason when anything in the text is unusable; no partly built
// mesh gets out.
std::shared_ptr<Mesh> Mesh::ParseObj(const std::string& name, const std::string& text) {
    (void)objLoaderRegistered;
    auto fail = [&](const std::string& why) {
        Log::Error("Mesh ", name, ".obj: ", why);
        return nullptr;
    };
    // Each name after "usemtl" becomes a material of its own, so faces keep
    // the groups they were authored in (the reader files them by material and
    // reads materials only after a "mtllib" line, which we put first).
    std::string materials;
    {
        std::set<std::string> named;
        std::istringstream lines(text);
        std::string kind, material;
        for (std::string raw; std::getline(lines, raw);) {
            std::istringstream line(raw);
            // A name used again is not inserted twice, so "usemtl a", "usemtl b", "usemtl a"
            // declares two materials.
            if (line >> kind && kind == "usemtl" && line >> material && named.insert(material).second)
                materials += "newmtl " + material + "\n";
        }
    }
    const int addedLines = materials.empty() ? 0 : 1;
    // The reader's messages name lines of the text it was given; say them as the file has them.
    auto firstLine = [&](const std::string& message) {
        std::string line = message.substr(0, message.find('\n'));
        size_t at = line.find("line ");
        if (addedLines && at != std::string::npos) {
            size_t end = line.find_first_not_of("0123456789", at + 5);
            long n = std::strtol(line.c_str() + at + 5, nullptr, 10);
            line.replace(at + 5, (end == std::string::npos ? line.size() : end) - at - 5,
                         std::to_string(n - addedLines));
        }
        return line;
    };
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // The reader takes the materials from the string passed in, so groups.mtl is never opened as a
    // file.
    if (!reader.ParseFromString(addedLines ? "mtllib groups.mtl\n" + text : text, materials, config)) {
        return fail(reader.Error().empty() ? "not a readable OBJ" : firstLine(reader.Error()));
    }
    // The reader drops what it cannot use (faces with corners out of range,
    // degenerate faces) with a warning; a model with holes in it is refused.
    if (!reader.Warning().empty())
        return fail(firstLine(reader.Warning()));
    const tinyobj::attrib_t& attrib = reader.GetAttrib();
    const size_t positionCount = attrib.vertices.size() / 3;
    if (positionCount > MAX_OBJ_VERTICES)
        return fail("too many vertices (" + std::to_string(positionCount) + ", at most " +
                    std::to_string(MAX_OBJ_VERTICES) + ")");
    // Coordinates beyond MAX_OBJ_COORDINATE overflow in face normals and bounds.
    for (const std::vector<tinyobj::real_t>* values :
         {&attrib.vertices, &attrib.normals, &attrib.texcoords}) {
        for (tinyobj::real_t v : *values) {
            // NaN compares false with everything, so the size test alone would let it through.
            if (!std::isfinite(v) || std::abs(v) > MAX_OBJ_COORDINATE)
                return fail("a coordinate is not a number within +-1e6");
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->path = name;
    // OBJ corners index position, texture coordinate and normal separately, while the GPU takes
    // one index for all. Each distinct triple becomes one vertex, and later corners with the same
    // triple reuse it.
    std::map<std::array<int, 3>, uint32_t> corners;
    bool anyMissingNormal = false;
    // The reader gives -1 to faces without a material, so -2 makes the first face open a sub-mesh
    // in either case.
    int lastMaterial = -2;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        size_t at = 0;
        for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
            const size_t count = shape.mesh.num_face_vertices[f];
            if (count != 3 || at + count > shape.mesh.indices.size())
                return fail("a face needs three corners after triangulation, found " + std::to_string(count));
            int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
            auto first = static_cast<uint32_t>(mesh->indices.size());
            // A sub-mesh is a run of consecutive faces, closed when the material changes. Faces a,
            // a, b give {0, 6} and {6, 3}; a material that returns later opens another run.
            if (material != lastMaterial) {
                if (!mesh->subMeshes.empty())
                    mesh->subMeshes.back().indexCount = first - mesh->subMeshes.back().firstIndex;
                mesh->subMeshes.push_back({first, 0});
                lastMaterial = material;
            }
            for (size_t k = 0; k < count; ++k, ++at) {
                const tinyobj::index_t& index = shape.mesh.indices[at];
                std::array<int, 3> c = {index.vertex_index, index.texcoord_index, index.normal_index};
                // Texture coordinate and normal may be -1, meaning the corner has none; the
                // position is required.
                if (c[0] < 0 || static_cast<size_t>(c[0]) >= positionCount ||
                    c[1] >= static_cast<int>(attrib.texcoords.size() / 2) ||
                    c[2] >= static_cast<int>(attrib.normals.size() / 3)) {
                    return fail("bad face corner: index out of range");
                }
                auto it = corners.find(c);
                if (it == corners.end()) {
                    MeshVertex v;
                    auto i = static_cast<size_t>(c[0]);
                    v.position = {attrib.vertices[3 * i], attrib.vertices[3 * i + 1],
                                  attrib.vertices[3 * i + 2]};
                    if (c[1] >= 0) {
                        auto t = static_cast<size_t>(c[1]);
                        v.uv = {attrib.texcoords[2 * t], attrib.texcoords[2 * t + 1]};
                    }
                    if (c[2] >= 0) {
                        auto n = static_cast<size_t>(c[2]);
                        v.normal = {attrib.normals[3 * n], attrib.normals[3 * n + 1],
                                    attrib.normals[3 * n + 2]};
                    } else {
                        // Zero marks the normal as missing for the pass after the loop.
                        v.normal = glm::vec3(0.0f);
                        anyMissingNormal = true;
                    }
                    it = corners.emplace(c, static_cast<uint32_t>(mesh->vertices.size())).first;
                    mesh->vertices.push_back(v);
                }
                mesh->indices.push_back(it->second);
            }
        }
    }
    // Also guarantees that the back() call below finds a sub-mesh.
    if (mesh->indices.empty())
        return fail("no faces");
    mesh->subMeshes.back().indexCount =
        static_cast<uint32_t>(mesh->indices.size()) - mesh->subMeshes.back().firstIndex;
    if (mesh->subMeshes.size() == 1)
        mesh->subMeshes.clear();  // one group: Finish() makes the whole-mesh part
    if (anyMissingNormal) {
        // Corners without a normal get the area-weighted average of their faces'.
        std::vector<bool> computed(mesh->vertices.size(), false);
        // Recorded before any sums are added, since the normals stop being zero then. A zero
        // normal given in the file is replaced as well.
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
            computed[i] = mesh->vertices[i].normal == glm::vec3(0.0f);
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            uint32_t t[3] = {mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]};
            // Left unnormalized on purpose: its length is twice the face's area, which provides
            // the weighting.
            glm::vec3 n = glm::cross(mesh->vertices[t[1]].position - mesh->vertices[t[0]].position,
                                     mesh->vertices[t[2]].position - mesh->vertices[t[0]].position);
            for (uint32_t k : t) {
                if (computed[k])
                    mesh->vertices[k].normal += n;
            }
        }
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
            if (!computed[i])
                continue;
            float len = glm::length(mesh->vertices[i].normal);
            // Normals that cancel out, as on a vertex shared by two equal faces turned opposite
            // ways, have no direction to normalize, so straight up stands in.
            mesh->vertices[i].normal =
                std::isfinite(len) && len > 1e-12f ? mesh->vertices[i].normal / len : glm::vec3(0, 1, 0);
        }
    }
    mesh->Finish();
    return mesh;
}

}  // namespace zv
