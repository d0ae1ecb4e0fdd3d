// SPDX-License-Identifier: MIT
#include "game/play/SceneryMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Mesh.h"

namespace game {

namespace scenery {

namespace {

// Turns a sun direction, sizes and a seed into meshes for the ground and its props, and colours
// into palette pixels. BuildGround and BuildStrip drive a MeshBuilder, whose props are made of
// Blob and Cone; both end in Triangle, where a face gets its flat normal and light level and
// points its corners at one palette texel. Finish then joins the index groups into sub-meshes.
// Meshes and palette meet only in that texel, so PalettePixels must lay out paints and levels just
// as Triangle addresses them. Randomness comes only from seeds and positions, so equal input gives
// equal geometry.
constexpr float PI = 3.14159265f;

// A xorshift generator. The state must not be zero, since shifts and xors of zero give zero for
// ever; Blob sets the lowest bit of its seed for this reason.
struct Rng {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
        return static_cast<float>(state & 0xFFFFFFu) / static_cast<float>(0x1000000);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Hashes a whole-number grid point to a fixed value in 0..1, both ends included. Negative
// coordinates wrap to large unsigned values, which is well defined, so the land can spread to both
// sides of the origin.
float Lattice(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

// Smooth value noise, about 0..1.
float Noise(float x, float y, uint32_t seed) {
    // floor, not a plain cast, keeps the fraction in 0..1 left of the origin: x = -0.3 gives x0 =
    // -1 and fx = 0.7.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Smoothstep has no slope at 0 and 1, so neighbouring grid cells meet without a crease; 0.25
    // becomes about 0.156.
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    float a = Lattice(x0, y0, seed), b = Lattice(x0 + 1, y0, seed);
    float c = Lattice(x0, y0 + 1, seed), d = Lattice(x0 + 1, y0 + 1, seed);
    float top = a + (b - a) * fx;
    float bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

// Rotates about the vertical axis and leaves the height alone. A quarter turn takes +x to -z, the
// opposite sense to the angles in Cone, which run from +x towards +z.
glm::vec3 Turn(glm::vec3 v, float turn) {
    float c = std::cos(turn), s = std::sin(turn);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The twenty faces of an icosahedron on its twelve corners.
struct Icosahedron {
    std::array<glm::vec3, 12> corners;
    std::vector<std::array<int, 3>> faces;
    Icosahedron() {
        // With the golden ratio p, about 1.618, the corners (0, ±1, ±p) and their two rotations
        // lie exactly 2 from their nearest neighbours.
        const float p = (1.0f + std::sqrt(5.0f)) * 0.5f;
        int n = 0;
        for (float a : {-1.0f, 1.0f}) {
            for (float b : {-p, p}) {
                corners[n++] = {0.0f, a, b};
                corners[n++] = {a, b, 0.0f};
                corners[n++] = {b, 0.0f, a};
            }
        }
        // Three corners that are pairwise an edge apart form a face. The next larger distance is
        // about 3.24, so the small tolerance cannot mistake it for an edge. With i < j < k each
        // face is found once, but its winding is arbitrary and Blob has to settle it.
        for (int i = 0; i < 12; ++i) {
            for (int j = i + 1; j < 12; ++j) {
                for (int k = j + 1; k < 12; ++k) {
                    auto edge = [&](int u, int v) {
                        return std::abs(glm::length(corners[u] - corners[v]) - 2.0f) < 1e-3f;
                    };
                    if (edge(i, j) && edge(j, k) && edge(i, k))
                        faces.push_back({i, j, k});
                }
            }
        }
        // Must come after the search, which relies on edges of length 2. Unit corners let Blob use
        // its radii directly as a scale.
        for (glm::vec3& c : corners)
            c = glm::normalize(c);
    }
};

// Built on the first call and shared by every Blob, so the triple loop runs once.
const Icosahedron& Ico() {
    static const Icosahedron shape;
    return shape;
}

}  // namespace

// The three weights add up to 1, so a level face under a sun straight overhead gets level 15. A
// face that gets neither sun nor sky keeps 0.22, which rounds to level 3. The sky term uses the
// normal as passed, so callers should give a unit vector.
int LightLevel(const glm::vec3& normal, const glm::vec3& sunDir) {
    float toSun = std::max(glm::dot(glm::normalize(normal), -glm::normalize(sunDir)), 0.0f);
    // Sky light from above lifts the faces the sun misses.
    float light = 0.22f + 0.62f * toSun + 0.16f * std::max(normal.y, 0.0f);
    return std::clamp(static_cast<int>(std::lround(light * (LIGHT_LEVELS - 1))), 0, LIGHT_LEVELS - 1);
}

// Runs from 0.58 at level 0 to 1.08 at level 15. Going above 1 means PalettePixels has to clamp.
float LevelBrightness(int level) {
    return 0.58f + 0.5f * static_cast<float>(std::clamp(level, 0, LIGHT_LEVELS - 1)) / (LIGHT_LEVELS - 1);
}

// The order of the colours in each list must follow the Paint enum, because the index is the
// palette column. Any negative theme gives the authored set; theme 3 wraps round to sunset.
Colours ThemeColours(int theme) {
    //                 grass A, B, C, D, dirt, bark, leaf A, leaf B, pine, rock, flower A, B, hill
    static const Colours authored{{0.47f, 0.72f, 0.33f}, {0.52f, 0.77f, 0.36f}, {0.42f, 0.67f, 0.31f},
                                  {0.57f, 0.80f, 0.40f}, {0.78f, 0.64f, 0.44f}, {0.52f, 0.35f, 0.23f},
                                  {0.30f, 0.62f, 0.28f}, {0.46f, 0.73f, 0.27f}, {0.17f, 0.48f, 0.33f},
                                  {0.67f, 0.67f, 0.71f}, {0.98f, 0.45f, 0.52f}, {1.00f, 0.86f, 0.30f},
                                  {0.40f, 0.64f, 0.37f}};
    // Sunset: warm grass and autumn leaves.
    static const Colours sunset{{0.62f, 0.71f, 0.33f}, {0.67f, 0.75f, 0.36f}, {0.57f, 0.66f, 0.31f},
                                {0.72f, 0.78f, 0.42f}, {0.84f, 0.62f, 0.40f}, {0.50f, 0.32f, 0.22f},
                                {0.93f, 0.55f, 0.25f}, {0.96f, 0.73f, 0.30f}, {0.33f, 0.47f, 0.26f},
                                {0.72f, 0.64f, 0.62f}, {1.00f, 0.40f, 0.32f}, {1.00f, 0.92f, 0.45f},
                                {0.60f, 0.62f, 0.36f}};
    // Lagoon: sea-green grass, sand and palms' greens.
    static const Colours lagoon{{0.38f, 0.74f, 0.52f}, {0.43f, 0.79f, 0.55f}, {0.34f, 0.69f, 0.49f},
                                {0.49f, 0.83f, 0.58f}, {0.93f, 0.84f, 0.62f}, {0.60f, 0.44f, 0.30f},
                                {0.22f, 0.66f, 0.44f}, {0.37f, 0.78f, 0.40f}, {0.15f, 0.50f, 0.43f},
                                {0.74f, 0.71f, 0.64f}, {1.00f, 0.55f, 0.66f}, {0.98f, 0.96f, 0.86f},
                                {0.33f, 0.66f, 0.52f}};
    // Dusk: blue-green grass under violet trees.
    static const Colours dusk{{0.37f, 0.60f, 0.44f}, {0.42f, 0.65f, 0.47f}, {0.33f, 0.55f, 0.42f},
                              {0.47f, 0.69f, 0.51f}, {0.70f, 0.58f, 0.56f}, {0.42f, 0.30f, 0.30f},
                              {0.50f, 0.40f, 0.74f}, {0.66f, 0.47f, 0.80f}, {0.21f, 0.38f, 0.42f},
                              {0.64f, 0.62f, 0.74f}, {1.00f, 0.68f, 0.88f}, {0.74f, 0.86f, 1.00f},
                              {0.35f, 0.52f, 0.48f}};
    if (theme < 0)
        return authored;
    switch (theme % 3) {
        case 0:
            return sunset;
        case 1:
            return lagoon;
        default:
            return dusk;
    }
}

std::vector<uint8_t> PalettePixels(const Colours& colours) {
    // Filling with 255 also sets every alpha byte, which the loop below never writes.
    std::vector<uint8_t> rgba(static_cast<size_t>(PALETTE_SIZE) * PALETTE_SIZE * 4, 255);
    for (int row = 0; row < PALETTE_SIZE; ++row) {
        // Row 0 is the picture's top; light level 0 sits at the bottom (v = 0).
        float bright = LevelBrightness(PALETTE_SIZE - 1 - row);
        for (int col = 0; col < PALETTE_SIZE; ++col) {
            // There are fewer paints than columns; the spare ones become magenta, so a face with a
            // wrong column stands out.
            glm::vec3 c = col < static_cast<int>(colours.size()) ? colours[static_cast<size_t>(col)]
                                                                 : glm::vec3(1.0f, 0.0f, 1.0f);
            // Without the clamp a full channel at level 15 would be 1.08 * 255, about 275, and
            // wrap round to a dark 19 in a byte.
            c = glm::clamp(c * bright, glm::vec3(0.0f), glm::vec3(1.0f));
            size_t at = (static_cast<size_t>(row) * PALETTE_SIZE + static_cast<size_t>(col)) * 4;
            rgba[at + 0] = static_cast<uint8_t>(std::lround(c.x * 255.0f));
            rgba[at + 1] = static_cast<uint8_t>(std::lround(c.y * 255.0f));
            rgba[at + 2] = static_cast<uint8_t>(std::lround(c.z * 255.0f));
        }
    }
    return rgba;
}

// The winding decides the normal and with it the baked light, so corners must run
// counter-clockwise seen from outside. Vertices are not shared between faces, which keeps each
// face flat in shade.
void MeshBuilder::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, Paint paint) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float length = glm::length(n);
    // Faces with almost no area are dropped; dividing by their length would give a meaningless
    // normal.
    if (length < 1e-8f)
        return;
    n /= length;
    int level = LightLevel(n, sun_);
    // The half steps aim at the texel's centre, so neighbouring paints do not bleed in. DIRT (4)
    // at level 15 gives u = 4.5 / 16 and v = 15.5 / 16.
    glm::vec2 uv((static_cast<float>(paint) + 0.5f) / PALETTE_SIZE,
                 (static_cast<float>(level) + 0.5f) / PALETTE_SIZE);
    std::vector<uint32_t>& indices = groups_[group_];
    for (const glm::vec3& p : {a, b, c}) {
        vertices_.push_back({p, n, uv});
        indices.push_back(static_cast<uint32_t>(vertices_.size() - 1));
    }
}

void MeshBuilder::SetGroup(int group) {
    // Out-of-range groups fall to the first or last one. The constructor makes at least one group,
    // so size() - 1 cannot wrap.
    group_ = std::min(static_cast<size_t>(std::max(group, 0)), groups_.size() - 1);
}

size_t MeshBuilder::triangles() const {
    // Counts only faces that Triangle kept and, since Finish empties the groups, only those added
    // since then.
    size_t n = 0;
    for (const auto& g : groups_)
        n += g.size() / 3;
    return n;
}

int FlatLevel(const glm::vec3& sunDir) {
    // Goes through the same formula as Triangle, so plain colours made from this level match the
    // palette's level faces. A sun 45 degrees high gives 0.38 + 0.62 * 0.707, about 0.82, which is
    // level 12.
    return LightLevel({0.0f, 1.0f, 0.0f}, sunDir);
}

void MeshBuilder::Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Paint paint) {
    // The corners must go round the outline in order; both halves share the a-c diagonal and the
    // same winding.
    Triangle(a, b, c, paint);
    Triangle(a, c, d, paint);
}

void MeshBuilder::Blob(glm::vec3 centre, glm::vec3 radii, float turn, Paint paint, uint32_t seed) {
    const Icosahedron& ico = Ico();
    std::array<glm::vec3, 12> corners;
    Rng rng{seed | 1u};
    for (size_t i = 0; i < corners.size(); ++i) {
        // One factor per corner, not per face, so the faces meeting there stay joined. Scaling
        // before turning keeps the radii on the blob's own axes.
        float wobble = rng.Range(0.86f, 1.1f);
        corners[i] = centre + Turn(ico.corners[i] * radii * wobble, turn);
    }
    for (const auto& f : ico.faces) {
        glm::vec3 a = corners[static_cast<size_t>(f[0])], b = corners[static_cast<size_t>(f[1])],
                  c = corners[static_cast<size_t>(f[2])];
        // Every face outwards, whatever order the search found its corners in.
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0.0f)
            std::swap(b, c);
        Triangle(a, b, c, paint);
    }
}

void MeshBuilder::Cone(glm::vec3 base, float radius, float height, int sides, float turn, Paint paint,
                       bool cap) {
    glm::vec3 tip = base + glm::vec3(0.0f, height, 0.0f);
    for (int i = 0; i < sides; ++i) {
        float a0 = turn + 2.0f * PI * static_cast<float>(i) / static_cast<float>(sides);
        float a1 = turn + 2.0f * PI * static_cast<float>(i + 1) / static_cast<float>(sides);
        glm::vec3 p0 = base + glm::vec3(std::cos(a0), 0.0f, std::sin(a0)) * radius;
        glm::vec3 p1 = base + glm::vec3(std::cos(a1), 0.0f, std::sin(a1)) * radius;
        glm::vec3 mid = (p0 + p1 + tip) / 3.0f;
        // This axis point is as high as the face's middle, so mid - axis points straight out
        // sideways and its sign tells whether the winding faces outwards.
        glm::vec3 axis = base + glm::vec3(0.0f, height / 3.0f, 0.0f);
        if (glm::dot(glm::cross(p1 - p0, tip - p0), mid - axis) >= 0.0f)
            Triangle(p0, p1, tip, paint);
        else
            Triangle(p0, tip, p1, paint);
        if (cap) {
            if (glm::dot(glm::cross(p0 - base, p1 - base), glm::vec3(0.0f, -1.0f, 0.0f)) >= 0.0f)
                Triangle(base, p0, p1, paint);
            else
                Triangle(base, p1, p0, paint);
        }
    }
}

void MeshBuilder::RoundTree(glm::vec3 at, float size, float turn, Paint leaf) {
    Cone(at, 0.16f * size, 1.3f * size, 5, turn, BARK, false);
    // The seed comes from the position, so a tree keeps its shape on every build while its
    // neighbours differ. The trunk's tip at 1.3 ends inside the leaf blob centred at 1.45.
    auto seed = static_cast<uint32_t>(std::lround(at.x * 131.0f + at.z * 977.0f));
    Blob(at + glm::vec3(0.0f, 1.45f * size, 0.0f), glm::vec3(0.8f, 0.75f, 0.8f) * size, turn, leaf, seed);
}

void MeshBuilder::PineTree(glm::vec3 at, float size, float turn) {
    Cone(at, 0.13f * size, 0.8f * size, 4, turn, BARK, false);
    // The skirts hang above the ground, so they need caps, unlike the trunk. The upper one is
    // turned by 0.4, nearly half a side's step of 0.9, so the edges do not line up.
    Cone(at + glm::vec3(0.0f, 0.45f * size, 0.0f), 0.75f * size, 1.4f * size, 7, turn, PINE, true);
    Cone(at + glm::vec3(0.0f, 1.15f * size, 0.0f), 0.55f * size, 1.2f * size, 7, turn + 0.4f, PINE, true);
}

void MeshBuilder::Bush(glm::vec3 at, float size, float turn, Paint leaf) {
    auto seed = static_cast<uint32_t>(std::lround(at.x * 71.0f + at.z * 313.0f));
    Blob(at + glm::vec3(0.0f, 0.28f * size, 0.0f), glm::vec3(0.62f, 0.42f, 0.55f) * size, turn, leaf, seed);
}

void MeshBuilder::Rock(glm::vec3 at, float size, float turn) {
    auto seed = static_cast<uint32_t>(std::lround(at.x * 53.0f + at.z * 197.0f));
    // The centre is lower than the blob's half height, so the rock is sunk a little into the
    // ground and shows no gap.
    Blob(at + glm::vec3(0.0f, 0.12f * size, 0.0f), glm::vec3(0.5f, 0.3f, 0.4f) * size, turn, ROCK, seed);
}

void MeshBuilder::Flowers(glm::vec3 at, float size, float turn, Paint petals) {
    // A few upturned petals: small pyramids just above the grass.
    for (int i = 0; i < 3; ++i) {
        float a = turn + 2.1f * static_cast<float>(i);
        glm::vec3 p = at + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * (0.22f * size);
        Cone(p, 0.09f * size, 0.12f * size, 3, a, petals, false);
    }
}

std::shared_ptr<zv::Mesh> MeshBuilder::Finish() {
    auto mesh = std::make_shared<zv::Mesh>();
    mesh->vertices.reserve(vertices_.size());
    for (const Vertex& v : vertices_)
        mesh->vertices.push_back({v.position, v.normal, v.uv});
    // Empty groups still get a sub-mesh, so sub-mesh i is always group i. Indices count from the
    // start of the shared vertex list and need no offset when groups are joined.
    for (auto& group : groups_) {
        zv::SubMesh sub;
        sub.firstIndex = static_cast<uint32_t>(mesh->indices.size());
        sub.indexCount = static_cast<uint32_t>(group.size());
        mesh->indices.insert(mesh->indices.end(), group.begin(), group.end());
        mesh->subMeshes.push_back(sub);
        group.clear();
    }
    mesh->Finish();
    // Cleared together with the groups, because Triangle takes new indices from this list's size.
    vertices_.clear();
    return mesh;
}

std::shared_ptr<zv::Mesh> BuildGround(glm::vec3 sunDir, float half, float flat, uint32_t seed) {
    MeshBuilder b(sunDir, GROUND_GROUPS);
    // Level faces by paint, sloped ones in the last group.
    auto place = [&](glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, Paint paint) {
        glm::vec3 n = glm::cross(p1 - p0, p2 - p0);
        int group = GROUND_GROUPS - 1;
        // Inside the flat square all heights are exactly 0, so the normal has no sideways part
        // there.
        bool level = std::abs(n.x) < 1e-6f && std::abs(n.z) < 1e-6f;
        // The view is cleared to the base grass: its level faces need no drawing.
        if (level && paint == BASE)
            return;
        if (level) {
            for (int g = 0; g < GROUND_GROUPS - 1; ++g) {
                if (GROUND_PAINTS[g] == paint)
                    group = g;
            }
        }
        b.SetGroup(group);
        b.Triangle(p0, p1, p2, paint);
    };
    constexpr int CELLS = 20;
    float cell = 2.0f * half / CELLS;
    auto height = [&](float x, float z) {
        // The larger of the two distances makes the flat part and the hill ring square, like the
        // mesh itself.
        float d = std::max(std::abs(x), std::abs(z));
        if (d <= flat)
            return 0.0f;
        // Low hills in a ring, back down to the level at the edge.
        float t = std::clamp((d - flat) / std::max(half - flat, 1e-3f), 0.0f, 1.0f);
        // With half 40 and flat 20, a point at d = 30 has t = 0.5 and rises by 0.6 to 3.2; at both
        // rims the sine brings it back to about 0.
        return std::sin(t * PI) * (0.6f + 2.6f * Noise(x * 0.12f, z * 0.12f, seed + 7u));
    };
    for (int j = 0; j < CELLS; ++j) {
        for (int i = 0; i < CELLS; ++i) {
            float x0 = -half + cell * static_cast<float>(i), z0 = -half + cell * static_cast<float>(j);
            float x1 = x0 + cell, z1 = z0 + cell;
            glm::vec3 a{x0, height(x0, z0), z0}, bb{x1, height(x1, z0), z0};
            glm::vec3 c{x1, height(x1, z1), z1}, d{x0, height(x0, z1), z1};
            // Soft patches of four grass shades, a dirt patch here and there.
            auto shade = [&](float x, float z) {
                // Broad noise gives the patches and a hash per quarter-unit square the speckle.
                // Noise 0.5 and hash 0.8 make 0.2 + 0.48 = 0.68, which is GRASS_C.
                float n = Noise(x * 0.16f, z * 0.16f, seed) * 0.4f +
                          Lattice(static_cast<int>(std::floor(x * 4.0f)),
                                  static_cast<int>(std::floor(z * 4.0f)), seed + 3u) *
                              0.6f;
                if (Noise(x * 0.09f, z * 0.09f, seed + 11u) > 0.86f)
                    return DIRT;
                // The base grass (left to the clear) about half the faces,
                // the other shades sharing the rest.
                int shade = n < 0.53f ? 0 : n < 0.62f ? 1 : n < 0.71f ? 2 : 3;
                // Relies on the four grass paints being consecutive in the enum.
                return static_cast<Paint>(GRASS_A + shade);
            };
            // Each cell split along a diagonal that alternates, so the faces
            // read as a quilt and not as stripes. Faces up: counter-clockwise
            // seen from above in this frame is (b - a) x (c - a) along +y.
            Paint first = shade(x0 + cell * 0.3f, z0 + cell * 0.6f);
            Paint second = shade(x0 + cell * 0.7f, z0 + cell * 0.3f);
            if ((i + j) % 2 == 0) {
                place(a, d, c, first);
                place(a, c, bb, second);
            } else {
                place(a, d, bb, first);
                place(bb, d, c, second);
            }
        }
    }
    return b.Finish();
}

std::shared_ptr<zv::Mesh> BuildStrip(glm::vec3 sunDir, Strip kind, glm::vec3 outward, float length,
                                     float depth, uint32_t seed) {
    MeshBuilder b(sunDir);
    // Drops any tilt so props stay on the ground plane; outward must have a horizontal part, or
    // there is nothing to normalise.
    outward = glm::normalize(glm::vec3(outward.x, 0.0f, outward.z));
    glm::vec3 along(outward.z, 0.0f, -outward.x);
    Rng rng{seed * 2654435761u + 12345u};
    int count = kind == Strip::FRONT ? 26 : 38;
    for (int i = 0; i < count; ++i) {
        float t = rng.Range(-length, length);
        // Denser near the course, where most of it is seen.
        float u = rng.Next();
        // Squaring u puts half the props in the first quarter of the depth: at depth 6, u = 0.5
        // gives 1.725.
        float d = 0.3f + (depth - 0.3f) * u * u;
        float size = rng.Range(0.75f, 1.3f);
        float turn = rng.Range(0.0f, 2.0f * PI);
        glm::vec3 at = along * t + outward * d;
        // Leaf and petals are drawn even for props that use neither, so each prop takes seven
        // numbers. Adding or moving a draw reshuffles the whole strip.
        float pick = rng.Next();
        Paint leaf = rng.Next() < 0.5f ? LEAF_A : LEAF_B;
        Paint petals = rng.Next() < 0.5f ? FLOWER_A : FLOWER_B;
        // The limits are cumulative: SIDE has 42% round trees, 20% pines, 18% bushes, 10% rocks
        // and 10% flowers.
        switch (kind) {
            case Strip::SIDE:
                if (pick < 0.42f)
                    b.RoundTree(at, size, turn, leaf);
                else if (pick < 0.62f)
                    b.PineTree(at, size, turn);
                else if (pick < 0.80f)
                    b.Bush(at, size, turn, leaf);
                else if (pick < 0.90f)
                    b.Rock(at, size, turn);
                else
                    b.Flowers(at, size * 1.3f, turn, petals);
                break;
            case Strip::BEHIND:
                if (pick < 0.45f)
                    b.RoundTree(at, size * 1.1f, turn, leaf);
                else if (pick < 0.80f)
                    b.PineTree(at, size * 1.15f, turn);
                else
                    b.Bush(at, size, turn, leaf);
                break;
            case Strip::FRONT:
                // Low things only: nothing near the camera may hide the course.
                if (pick < 0.45f)
                    b.Bush(at, size * 0.8f, turn, leaf);
                else if (pick < 0.70f)
                    b.Rock(at, size * 0.8f, turn);
                else
                    b.Flowers(at, size * 1.3f, turn, petals);
                break;
        }
    }
    return b.Finish();
}

}  // namespace scenery

}  // namespace game
