// SPDX-License-Identifier: MIT
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/core/Log.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

ZV_REGISTER_TYPE(CapsuleCollider) {
    type.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

namespace {
// Keeps a zero radius or a zero scale from giving a shape with no size.
constexpr float MIN_RADIUS = 1e-3f;
constexpr float PI = 3.14159265358979f;

struct CapsuleSize {
    float radius;
    // Distance between the centres of the two caps.
    float straight;
    int axis;
};

// CreateShape and Volume both measure here, so the volume matches the shape actually built. The
// larger cross-axis scale sets the radius, since a capsule stays round: radius 0.5, height 2,
// direction 1 at scale (1, 2, 3) gives radius 1.5, length 4 and straight 1.
CapsuleSize Measure(const CapsuleCollider& c, const glm::vec3& scale) {
    int axis = std::clamp(c.direction, 0, 2);
    glm::vec3 s = glm::abs(scale);
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = std::max(std::abs(c.radius) * across, MIN_RADIUS);
    float length = std::abs(c.height) * s[axis];
    return {r, std::max(length - 2.0f * r, 0.0f), axis};
}
}  // namespace

ColliderShapeKey CapsuleCollider::ShapeKey() const {
    ColliderShapeKey key = Collider::ShapeKey();
    key.kind = 3;
    key.radius = radius;
    key.height = height;
    key.direction = direction;
    return key;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
    if (direction < 0 || direction > 2) {
        Log::Warning("CapsuleCollider on \"", gameObject().name, "\": direction ", direction,
                     " is not 0, 1 or 2; using ", std::clamp(direction, 0, 2));
    }
    CapsuleSize m = Measure(*this, scale);
    // With no straight part the caps meet: the default sizes at scale (3, 1, 1) give radius 1.5
    // and 2 - 3, held at 0.
    if (m.straight <= 0.0f)
        return std::make_unique<btSphereShape>(m.radius);
    switch (m.axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(m.radius, m.straight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(m.radius, m.straight);
        // The axis is already clamped, so this is y, the axis of Bullet's plain capsule.
        default:
            return std::make_unique<btCapsuleShape>(m.radius, m.straight);
    }
}

float CapsuleCollider::Volume(const glm::vec3& scale) const {
    CapsuleSize m = Measure(*this, scale);
    // Cylinder plus the two caps, which together make one sphere.
    return PI * m.radius * m.radius * (m.straight + 4.0f / 3.0f * m.radius);
}

}  // namespace zv
