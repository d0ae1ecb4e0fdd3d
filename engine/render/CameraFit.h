// SPDX-License-Identifier: MIT
// Framing a box with a camera: the world box around what an object tree
// draws, and the camera place from which that box fills the view, for any
// window shape.
#pragma once

#include <glm/glm.hpp>

namespace zv {

class Camera;
class GameObject;

struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// Parts of the view kept clear on each side, as fractions of its width
// (left, right) and height (bottom, top).
struct ViewMargins {
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
};

// The world box around the meshes of every active, enabled MeshRenderer in
// root's tree (root included); false when there are none.
bool RendererBounds(GameObject& root, Box& box);

// Moves the camera, keeping its rotation and field of view, to the nearest
// place from which all eight corners of the box lie inside the view less the
// margins at this aspect (width over height). The box is centred in the
// axis it does not fill. False (camera untouched) when the margins leave no
// view or the aspect is not positive.
bool FrameBox(Camera& camera, const Box& box, float aspect, const ViewMargins& margins = {});

}  // namespace zv
