// SPDX-License-Identifier: MIT
// A directional light, shining along its transform's forward (+z). The
// renderer uses the first active one; without any, a soft default light
// from above keeps the scene readable.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace zv {

class Light : public Component {
public:
    glm::vec4 color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 0.75f;
    // 0: no shadows .. 1: full-dark shadows.
    float shadowStrength = 0.6f;

    static Light* main();
};

}  // namespace zv
