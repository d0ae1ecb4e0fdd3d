// SPDX-License-Identifier: MIT
// A capsule collider along a local axis (`direction` 0 = x, 1 = y, 2 = z).
// `height` is the whole length, caps included; a height below twice the
// radius gives a sphere.
#pragma once

#include "engine/physics/Collider.h"

namespace zv {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    ColliderShapeKey ShapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;
};

}  // namespace zv
