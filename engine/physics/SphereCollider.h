// SPDX-License-Identifier: MIT
// A sphere collider; the largest axis of the object's scale scales the radius.
#pragma once

#include "engine/physics/Collider.h"

namespace zv {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShapeKey ShapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;
};

}  // namespace zv
