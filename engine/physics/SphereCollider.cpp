// SPDX-License-Identifier: MIT
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/resources/TypeRegistry.h"

namespace zv {

// Gives the physics world a Bullet sphere and its volume, both computed from one scaled radius so
// that they agree.
ZV_REGISTER_TYPE(SphereCollider) {
    type.Base<Collider>().Field("radius", &SphereCollider::radius);
}

namespace {
constexpr float MIN_RADIUS = 1e-3f;
constexpr float PI = 3.14159265358979f;
// Signs are dropped and the largest axis wins: radius 0.5 at scale (1, -3, 2) gives 1.5. The floor
// keeps a zero radius or scale from making an empty sphere.
float ScaledRadius(float radius, const glm::vec3& scale) {
    glm::vec3 s = glm::abs(scale);
    return std::max(std::abs(radius) * std::max({s.x, s.y, s.z}), MIN_RADIUS);
}
}  // namespace

// Extends the base key with the radius, so spheres of different radii get different keys.
ColliderShapeKey SphereCollider::ShapeKey() const {
    ColliderShapeKey key = Collider::ShapeKey();
    key.kind = 2;
    key.radius = radius;
    return key;
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
    return std::make_unique<btSphereShape>(ScaledRadius(radius, scale));
}

float SphereCollider::Volume(const glm::vec3& scale) const {
    float r = ScaledRadius(radius, scale);
    return 4.0f / 3.0f * PI * r * r * r;
}

}  // namespace zv
