// SPDX-License-Identifier: MIT
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

ZV_REGISTER_TYPE(Collider) {
    type.Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center)
        .Field("friction", &Collider::friction)
        .Field("bounciness", &Collider::bounciness);
}

// The derived part is already gone here, so RemoveCollider must not rely on CreateShape or Volume,
// which are pure in this class.
Collider::~Collider() {
    if (world_)
        world_->RemoveCollider(*this);
}

// Starts at the collider's own object and passes over a disabled body, so an active one higher up
// can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) {
            if (body->isActiveAndEnabled())
                return body;
        }
    }
    return nullptr;
}

void Collider::OnEnable() {
    // Already in a world, so a repeated enable does not add it twice.
    if (world_)
        return;
    gameObject().scene().GetSystem<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_)
        world_->RemoveCollider(*this);
}

// The box and capsule overrides extend this key.
ColliderShapeKey Collider::ShapeKey() const {
    ColliderShapeKey key;
    key.isTrigger = isTrigger;
    key.center = center;
    key.friction = friction;
    key.bounciness = bounciness;
    return key;
}

}  // namespace zv
