// SPDX-License-Identifier: MIT
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "engine/resources/TypeRegistry.h"

namespace zv {

ZV_REGISTER_TYPE(BoxCollider) {
    type.Base<Collider>().Field("size", &BoxCollider::size);
}

namespace {
// Bullet keeps its collision margin inside a box; a flat box still needs room for it.
constexpr float MIN_EXTENT = 1e-3f;
}  // namespace

ColliderShapeKey BoxCollider::ShapeKey() const {
    ColliderShapeKey key = Collider::ShapeKey();
    key.kind = 1;
    key.size = size;
    return key;
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
    glm::vec3 half = glm::abs(size * scale) * 0.5f;
    half = glm::max(half, glm::vec3(MIN_EXTENT));
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    float smallest = std::min({half.x, half.y, half.z});
    if (shape->getMargin() > smallest)
        shape->setMargin(smallest);
    return shape;
}

float BoxCollider::Volume(const glm::vec3& scale) const {
    glm::vec3 s = glm::abs(size * scale);
    return s.x * s.y * s.z;
}

}  // namespace zv
