// SPDX-License-Identifier: MIT
// The land around the course: a grassy ground reaching past the walls to
// the edge of the view, and trees, bushes and rocks scattered round the
// course, so the course sits in a place instead of floating in the sky.
// Made once; each new stage lays the same pieces out again round its
// course (deterministically, so a stage always looks the same), and the
// land and leaves take a little of the sky's colours, following the sky
// theme. The pieces share a handful of materials and meshes, so they draw
// as a few instanced batches; nothing is allocated while they stand.
// They live outside the course, so the camera frames the course alone.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/CameraFit.h"

namespace zv {
class GameObject;
class Material;
class Transform;
}  // namespace zv

namespace game {

class Stage;

class Scenery : public zv::Component {
public:
    static constexpr int TREES = 22;
    static constexpr int BUSHES = 18;
    static constexpr int ROCKS = 12;
    // Props keep this far from the course's outline...
    float clearance = 1.2f;
    // ...and stand no further out than this.
    float reach = 13.0f;
    // The land's top, just under the course's floor.
    float landHeight = -0.06f;

    void Start() override;
    void Update() override;

    // Puts the land under `course` and the props round it.
    void LayOut(const zv::Box& course);
    // Colours the land and leaves after the sky's top and bottom colours.
    void Tint(const glm::vec4& skyTop, const glm::vec4& skyBottom);

    zv::GameObject* land() const;
    // Every prop's root (trees, bushes, rocks), in that order.
    const std::vector<zv::Transform*>& props() const { return props_; }
    const zv::Box& laidAround() const { return course_; }
    const glm::vec4& landColor() const;

private:
    void Build();
    zv::GameObject* Piece(zv::Transform* parent, const char* mesh,
                          const std::shared_ptr<zv::Material>& material, glm::vec3 position, glm::vec3 scale);

    bool built_ = false;
    zv::Ref<Stage> laidFor_;
    zv::Box course_;
    glm::vec4 skyTop_{-1.0f};
    glm::vec4 skyBottom_{-1.0f};
    std::shared_ptr<zv::Material> sky_;
    std::shared_ptr<zv::Material> landMat_, leafMat_, leafDarkMat_, trunkMat_, rockMat_;
    zv::Ref<zv::GameObject> land_;
    std::vector<zv::Transform*> props_;
};

}  // namespace game
