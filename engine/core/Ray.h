// SPDX-License-Identifier: MIT
// A half-line from an origin along a unit direction.
#pragma once

#include <glm/glm.hpp>

namespace zv {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace zv
