// SPDX-License-Identifier: MIT
// The geometry of the land round the course, made once: faceted low-poly
// shapes whose every face reads one texel of a small palette picture. A
// column of the palette is a material (grass, bark, leaves, rock...), a row
// a light level baked from the face's slope to the sun, so one unlit,
// untiled draw shades a whole forest. Changing the palette's pixels
// recolours every piece at once (the themes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace zv {
class Mesh;
}

namespace game {

namespace scenery {

// Palette columns.
enum Paint : int {
    GRASS_A = 0,
    GRASS_B,
    GRASS_C,
    GRASS_D,
    DIRT,
    BARK,
    LEAF_A,
    LEAF_B,
    PINE,
    ROCK,
    FLOWER_A,
    FLOWER_B,
    HILL,
    PAINTS
};

// The palette is PALETTE_SIZE x PALETTE_SIZE: columns are paints, rows light levels.
constexpr int PALETTE_SIZE = 16;
constexpr int LIGHT_LEVELS = PALETTE_SIZE;

// The light level of a face by its outward normal under a sun shining along sunDir.
int LightLevel(const glm::vec3& normal, const glm::vec3& sunDir);
// How bright a light level paints its colour.
float LevelBrightness(int level);

// One colour per paint.
using Colours = std::vector<glm::vec3>;
// The paints of a sky theme (-1: the authored sky; others wrap round).
Colours ThemeColours(int theme);
// The palette's RGBA pixels (rows from the top) for those paints.
std::vector<uint8_t> PalettePixels(const Colours& colours);

// Flat-faced geometry in the palette's texture coordinates.
class MeshBuilder {
public:
    explicit MeshBuilder(glm::vec3 sunDir, int groups = 1)
        : sun_(glm::normalize(sunDir)), groups_(static_cast<size_t>(groups < 1 ? 1 : groups)) {}
    // The sub-mesh the next faces go to (one sub-mesh per group, in order).
    void SetGroup(int group);
    void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, Paint paint);
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, Paint paint);
    // Props standing at `at` on the ground, `size` about one.
    void RoundTree(glm::vec3 at, float size, float turn, Paint leaf);
    void PineTree(glm::vec3 at, float size, float turn);
    void Bush(glm::vec3 at, float size, float turn, Paint leaf);
    void Rock(glm::vec3 at, float size, float turn);
    void Flowers(glm::vec3 at, float size, float turn, Paint petals);
    std::shared_ptr<zv::Mesh> Finish();
    size_t triangles() const;

private:
    void Blob(glm::vec3 centre, glm::vec3 radii, float turn, Paint paint, uint32_t seed);
    void Cone(glm::vec3 base, float radius, float height, int sides, float turn, Paint paint, bool cap);

    glm::vec3 sun_;
    struct Vertex {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 uv;
    };
    std::vector<Vertex> vertices_;
    std::vector<std::vector<uint32_t>> groups_;
    size_t group_ = 0;
};

// The ground: a patchwork of grass shades `half` units out each way from
// its middle, flat within `flat` of it and rising in low hills beyond. It
// covers most of a frame, so its pixels must be the cheapest there are:
// the view is cleared to the BASE grass, whose level faces are left out
// (about half of them), and beyond the ground; the other level faces are
// one plain colour per paint, untextured: sub-mesh i holds the level faces
// of GROUND_PAINTS[i], the last sub-mesh the sloped ones, palette-textured.
constexpr Paint BASE = GRASS_A;
constexpr Paint GROUND_PAINTS[] = {GRASS_B, GRASS_C, GRASS_D, DIRT};
constexpr int GROUND_GROUPS = 5;
// The light level of the ground's level faces.
int FlatLevel(const glm::vec3& sunDir);
std::shared_ptr<zv::Mesh> BuildGround(glm::vec3 sunDir, float half, float flat, uint32_t seed);

// What a strip of props holds.
enum class Strip { SIDE, BEHIND, FRONT };
// A strip of props on the ground plane (y = 0): from its middle, `length`
// each way across `outward` and from 0.3 to `depth` along it, so nothing of
// it reaches the side of its middle line that `outward` points away from.
std::shared_ptr<zv::Mesh> BuildStrip(glm::vec3 sunDir, Strip kind, glm::vec3 outward, float length,
                                     float depth, uint32_t seed);

}  // namespace scenery

}  // namespace game
