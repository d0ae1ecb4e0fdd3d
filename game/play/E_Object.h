// SPDX-License-Identifier: MIT
// One placed object of a stage file: a template key and its placement,
// stored in thousandths (of a scene unit, of natural size, of a degree).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace game {

class E_Object {
public:
    int32_t k = 0;
    glm::vec3 p{0.0f};
    glm::vec3 s{0.0f};
    glm::vec3 r{0.0f};

    int32_t Key() const { return k; }
    void SetKey(int32_t v) { k = v; }
    const glm::vec3& Position() const { return p; }
    void SetPosition(const glm::vec3& v) { p = v; }
    const glm::vec3& Scale() const { return s; }
    void SetScale(const glm::vec3& v) { s = v; }
    const glm::vec3& Rotation() const { return r; }
    void SetRotation(const glm::vec3& v) { r = v; }
};

}  // namespace game
