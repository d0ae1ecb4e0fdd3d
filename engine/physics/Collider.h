// SPDX-License-Identifier: MIT
// Base of the collider components. A collider on a Rigidbody's object or on
// one of its descendants becomes part of that body's compound shape; one
// with no body above it is static. A trigger reports overlaps
// (OnTriggerEnter/Exit) and pushes nothing. Disabling a collider drops its
// overlaps and contacts without exit calls.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorldKey.h"

class btCollisionShape;

namespace zv {

class PhysicsWorld;
class Rigidbody;

// Everything that decides a collider's Bullet shape and material; the world
// rebuilds the shape when any of it changes.
struct ColliderShapeKey {
    int kind = 0;
    bool isTrigger = false;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 0;
    float friction = 0.0f;
    float bounciness = 0.0f;
    std::string mesh;
    bool operator==(const ColliderShapeKey&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    // Shape centre in the collider's object's local space.
    glm::vec3 center{0.0f};
    float friction = 0.5f;
    // Restitution, 0 (no bounce) to 1.
    float bounciness = 0.0f;

    // The enabled Rigidbody on this object or the nearest one above it.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

    virtual ColliderShapeKey ShapeKey() const;
    // A Bullet shape for this collider with its object's world scale applied,
    // centred on the collider's centre; nullptr (logged) when it cannot be made.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
    // Solid volume used to share a body's mass among its colliders.
    virtual float Volume(const glm::vec3& scale) const = 0;
    // Mesh colliders are static only.
    virtual bool staticOnly() const { return false; }

    // The physics world's side: the world this collider is part of, or nullptr.
    void SetWorld(PhysicsWorldKey, PhysicsWorld* world) { world_ = world; }

private:
    PhysicsWorld* world_ = nullptr;
};

}  // namespace zv
