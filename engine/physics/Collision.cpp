// SPDX-License-Identifier: MIT
#include "engine/physics/Collision.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

// Looked up on each call, so the result follows the hierarchy as it is now.
Rigidbody* Collision::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

GameObject* Collision::gameObject() const {
    if (!collider)
        return nullptr;
    // A collider on a child reports its body's object.
    if (Rigidbody* body = collider->attachedRigidbody())
        return &body->gameObject();
    return &collider->gameObject();
}

}  // namespace zv
