// SPDX-License-Identifier: MIT
// What OnCollisionEnter receives: the other collider of the touching pair,
// its body, and where and how hard they met.
#pragma once

#include <glm/glm.hpp>

namespace zv {

class Collider;
class GameObject;
class Rigidbody;

class Collision {
public:
    // The other collider.
    Collider* collider = nullptr;
    // The other collider's Rigidbody, or nullptr when it is static.
    Rigidbody* rigidbody() const;
    // The other body's object, or the other collider's object when it is static.
    GameObject* gameObject() const;
    // A point of the first contact, world space.
    glm::vec3 contactPoint{0.0f};
    // Contact normal pointing from the other collider towards the receiver.
    glm::vec3 normal{0.0f};
    // Velocity of the receiver relative to the other, just before the step.
    glm::vec3 relativeVelocity{0.0f};
};

}  // namespace zv
