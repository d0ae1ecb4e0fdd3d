// SPDX-License-Identifier: MIT
// The nearest thing a ray met.
#pragma once

#include <glm/glm.hpp>

namespace zv {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    GameObject* gameObject() const;
    Transform* transform() const;
    // The hit collider's body, or nullptr for a static collider.
    Rigidbody* rigidbody() const;
};

}  // namespace zv
