// SPDX-License-Identifier: MIT
// The land round the course, so the course sits in a place instead of a
// void: a quilt of grass with low hills, trees, bushes, rocks and flowers
// along the four sides of the course (only low ones on the side facing the
// camera). All of it is five meshes made once at start (SceneryMesh.h) and
// drawn unlit without shadows, in a few draw calls: the view is cleared to
// the base grass, the ground's other level faces are plain colours, and
// everything else reads one 16 x 16 palette. Nothing is allocated while it
// stands. A new stage only moves the five pieces to its course's edges; a
// new sky theme repaints the palette, the plain colours and the clear. The
// renderer paints the clear as an endless plain of that grass and fades the
// land beyond the course into the sky's horizon colour (RenderSettings), so
// the far land reads as distance and each theme's sky tints it. It lives
// outside the course, so the camera frames the course alone.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/CameraFit.h"
#include "game/play/SceneryMesh.h"

namespace zv {
class GameObject;
class Material;
class RenderSettings;
class Texture;
class Transform;
}  // namespace zv

namespace game {

class Stage;

class Scenery : public zv::Component {
public:
    // Props keep this far out from the course's outline.
    float clearance = 1.3f;
    // The land's top, just under the course's floor.
    float landHeight = -0.06f;

    void Start() override;
    void Update() override;

    // Puts the land under `course` and the strips along its sides.
    void LayOut(const zv::Box& course);
    // Paints the palette for a sky theme (-1: the authored sky).
    void Paint(int theme);

    // The ground first, then the strips: left, right, behind, in front.
    const std::vector<zv::Transform*>& pieces() const { return pieces_; }
    const zv::Box& laidAround() const { return course_; }
    int theme() const { return theme_; }
    const std::shared_ptr<zv::Texture>& palette() const { return palette_; }
    // The theme whose sky these are, or -1 for a sky of no theme.
    static int ThemeOfSky(const glm::vec4& top, const glm::vec4& bottom);
    // Depth in front of an eye looking along `forward` past which nothing of
    // `course` lies: the land's haze starts there, so the course stays clear.
    static float HazeStart(const zv::Box& course, const glm::vec3& eye, const glm::vec3& forward);

private:
    void Build();
    void Colour(int theme);
    // Keeps the scene's ground and haze on the land and the course.
    void Haze();

    bool built_ = false;
    zv::Ref<Stage> laidFor_;
    zv::Ref<zv::RenderSettings> settings_;
    zv::Box course_;
    int theme_ = -2;
    glm::vec4 skyTop_{-1.0f};
    glm::vec4 skyBottom_{-1.0f};
    std::shared_ptr<zv::Material> sky_;
    std::shared_ptr<zv::Material> material_;
    std::shared_ptr<zv::Texture> palette_;
    // The ground's plain colours, one per paint of its level faces.
    std::array<std::shared_ptr<zv::Material>, scenery::GROUND_GROUPS - 1> flat_;
    int flatLevel_ = 0;
    std::vector<zv::Transform*> pieces_;
};

}  // namespace game
