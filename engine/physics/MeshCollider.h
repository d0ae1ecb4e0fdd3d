// SPDX-License-Identifier: MIT
// A static triangle mesh collider read from an OBJ file: `mesh` is a
// resource path ("Meshes/Ramp" is assets/Resources/Meshes/Ramp.obj). It
// takes part only where no Rigidbody is above it.
#pragma once

#include <string>

#include "engine/physics/Collider.h"

namespace zv {

class MeshCollider : public Collider {
public:
    std::string mesh;

    ColliderShapeKey ShapeKey() const override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    float Volume(const glm::vec3& scale) const override;
    bool staticOnly() const override { return true; }
};

}  // namespace zv
