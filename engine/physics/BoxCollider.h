// SPDX-License-Identifier: MIT
// A box collider: `size` edges in its object's local space, around `center`.
#pragma once

#include "engine/physics/Collider.h"

namespace zv {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    ColliderShapeKey ShapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;
};

}  // namespace zv
