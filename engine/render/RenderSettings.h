// SPDX-License-Identifier: MIT
// Scene-wide lighting: hemisphere ambient (sky colour from above, ground
// colour from below) and the sky material drawn behind everything. Put one
// on a scene object (usually in the scene's template); Current() finds the
// active one, and the renderer falls back to Defaults() without any.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace zv {

class Material;

class RenderSettings : public Component {
public:
    glm::vec4 ambientColor{0.50f, 0.54f, 0.62f, 1.0f};
    glm::vec4 ambientGroundColor{0.32f, 0.30f, 0.32f, 1.0f};
    // A material with the "sky" shader; nullptr: the camera's background colour.
    std::shared_ptr<Material> skybox;

    static RenderSettings* Current();
    static const RenderSettings& Defaults();
};

}  // namespace zv
