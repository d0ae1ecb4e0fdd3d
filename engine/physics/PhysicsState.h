// SPDX-License-Identifier: MIT
// The physics world's mirror of the scene: what it keeps per Rigidbody and
// per Collider next to the Bullet objects it made for them, and how a Bullet
// collision object leads back to them. Internal to engine/physics.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace zv {

class Rigidbody;

struct PhysicsBodyState;
struct PhysicsColliderState;

// What a Bullet collision object's user pointer leads to: the body whose
// compound it is (colliders found by child index), or one collider.
struct PhysicsObjectOwner {
    PhysicsBodyState* holder = nullptr;
    PhysicsColliderState* single = nullptr;
    // The body it moves with (also set for a trigger riding on a body).
    PhysicsBodyState* rider = nullptr;
    bool trigger = false;
    bool dynamic = false;
    // Layers of the colliders it holds, for ray queries.
    uint32_t layerBits = 0;
};

struct PhysicsColliderState : PhysicsObjectOwner {
    Collider* collider = nullptr;
    uint64_t id = 0;
    ColliderShapeKey key;
    // The body this collider belongs to (its compound, or riding on it as a trigger).
    PhysicsBodyState* attached = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers have their own object.
    std::unique_ptr<btCollisionObject> object;
    // Pose in the body object's frame, for colliders on a body.
    btTransform relative = btTransform::getIdentity();
    glm::vec3 scale{1.0f};
    // Static: the stamp to the root; on a body: the stamp up to the body's object.
    uint64_t stamp = 0;
    int layer = 0;
    int mask = 0;
    bool built = false;
    // A static-only collider under a body takes no part.
    bool ignored = false;
    bool warnedStatic = false;
};

struct PhysicsBodyState : PhysicsObjectOwner {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    btTransform principal = btTransform::getIdentity();
    btVector3 unitInertia{1, 1, 1};
    std::vector<PhysicsColliderState*> solids;
    std::vector<PhysicsColliderState*> triggers;
    btTransform lastPose = btTransform::getIdentity();
    uint64_t stamp = 0;
    glm::vec3 scale{1.0f};
    glm::vec3 preVelocity{0.0f};
    int layer = 0;
    int mask = 0;
    bool needsShape = true;
    size_t memberCount = 0;
    struct Applied {
        float mass = -1.0f;
        float drag = -1.0f;
        float angularDrag = -1.0f;
        float dt = -1.0f;
        int useGravity = -1;
        int kinematic = -1;
        uint32_t constraints = ~0u;
    } applied;
};

// The layer a body collides by: when every solid collider of the body is on
// one layer, that layer (so re-layering a body's colliders, as a portal
// does, changes what it passes); otherwise the layer of the body's own object.
inline int FilterLayer(const PhysicsBodyState& b) {
    if (b.solids.empty())
        return b.layer;
    int layer = b.solids.front()->layer;
    for (const PhysicsColliderState* c : b.solids) {
        if (c->layer != layer)
            return b.layer;
    }
    return layer;
}

// The mirror state behind a Bullet collision object.
inline PhysicsObjectOwner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsObjectOwner*>(object->getUserPointer()) : nullptr;
}

// The collider a contact or ray hit on `owner` means; `index` is the child
// shape index within a body's compound.
inline PhysicsColliderState* Resolve(const PhysicsObjectOwner* owner, int index) {
    if (!owner)
        return nullptr;
    if (owner->single)
        return owner->single;
    if (!owner->holder || index < 0 || index >= static_cast<int>(owner->holder->solids.size()))
        return nullptr;
    return owner->holder->solids[static_cast<size_t>(index)];
}

}  // namespace zv
