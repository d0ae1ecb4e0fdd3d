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
    // Depth for a scene seen from above, both off by default. With `ground`,
    // the sky below the horizon is an endless plain at `groundHeight` in the
    // camera's background colour, so the pixels nothing covers read as
    // ground. With `hazeDensity` above 0, surfaces and that plain fade
    // toward the sky's horizon colour (its bottom colour) with depth in
    // front of the camera past `hazeNear`: half-way after 1 / hazeDensity
    // more units, all the way at the horizon. Both need a sky material.
    // Below the line of the ground where the haze starts the sky pass is
    // skipped: the clear there is already the ground's colour.
    bool ground = false;
    float groundHeight = 0.0f;
    float hazeNear = 0.0f;
    float hazeDensity = 0.0f;

    static RenderSettings* Current();
    static const RenderSettings& Defaults();
};

}  // namespace zv
