// SPDX-License-Identifier: MIT
// A simulated body over Bullet's btRigidBody. The colliders on its object and
// on its descendants (up to the next Rigidbody) form its shape. After every
// physics step the body's world pose is written into its Transform; moving
// the Transform from code teleports the body (a kinematic body follows it and
// pushes what it meets).
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorldKey.h"

class btRigidBody;

namespace zv {

class PhysicsWorld;

// Bit flags; the axes are world axes.
enum class RigidbodyConstraints : uint32_t {
    NONE = 0,
    FREEZE_POSITION_X = 1u << 1,
    FREEZE_POSITION_Y = 1u << 2,
    FREEZE_POSITION_Z = 1u << 3,
    FREEZE_ROTATION_X = 1u << 4,
    FREEZE_ROTATION_Y = 1u << 5,
    FREEZE_ROTATION_Z = 1u << 6,
    FREEZE_POSITION = (1u << 1) | (1u << 2) | (1u << 3),
    FREEZE_ROTATION = (1u << 4) | (1u << 5) | (1u << 6),
    FREEZE_ALL = FREEZE_POSITION | FREEZE_ROTATION,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FREEZE_ALL));
}
constexpr bool HasAny(RigidbodyConstraints value, RigidbodyConstraints flags) {
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(flags)) != 0;
}

enum class ForceMode {
    // Continuous, in newtons: acts over the next step only.
    FORCE,
    // Continuous, ignoring mass.
    ACCELERATION,
    // Instant change of momentum, applied now.
    IMPULSE,
    // Instant change of velocity, ignoring mass, applied now.
    VELOCITY_CHANGE,
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Fields may be changed at any time; the world applies them before the next step.
    float mass = 1.0f;
    // Linear drag: the velocity loses drag * dt of itself every step.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by its Transform or MovePosition; pushes dynamic bodies, is not pushed.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::NONE;
    // Shorthand that adds FREEZE_ROTATION to the constraints.
    bool freezeRotation = false;

    // Forces (FORCE, ACCELERATION) accumulate until the next step, act
    // during it and are then cleared. A force wakes a sleeping body.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::FORCE);
    // Also turns the body when the point is off its centre of mass.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::FORCE);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::FORCE);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    // Radians per second, world axes.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);

    // World pose of the body's object as the simulation holds it.
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Kinematic: reaches the point during the next step, pushing what is in
    // the way. Dynamic: teleports.
    void MovePosition(const glm::vec3& worldPosition);
    void MoveRotation(const glm::quat& worldRotation);

    void WakeUp();
    void Sleep();
    bool IsSleeping() const;

    // Mass centre of the body's solid colliders, in world space.
    glm::vec3 centerOfMassWorld() const;

    RigidbodyConstraints effectiveConstraints() const {
        return freezeRotation ? constraints | RigidbodyConstraints::FREEZE_ROTATION : constraints;
    }

    void OnEnable() override;
    void OnDisable() override;

    // The world's handle on this body: nullptr while disabled.
    btRigidBody* bulletBody() const;

    // Forces added since the last step, in world space.
    struct PendingForces {
        glm::vec3 force{0.0f};
        glm::vec3 torque{0.0f};
        // Sum of point x force for forces at a point; the torque about the
        // centre of mass is found when the step applies them.
        glm::vec3 pointForce{0.0f};
        glm::vec3 pointMoment{0.0f};
        glm::vec3 acceleration{0.0f};
        bool any = false;
    };

    // The physics world's side. SetWorld attaches the body to its Bullet
    // body (nullptrs detach it), with the mass centre at the object's origin
    // and no forces pending, until the world says otherwise.
    void SetWorld(PhysicsWorldKey, PhysicsWorld* world, btRigidBody* body);
    void SetMassFrame(PhysicsWorldKey, const glm::vec3& centre, const glm::quat& rotation);
    PendingForces TakePendingForces(PhysicsWorldKey);

private:
    // Catches up with a transform moved by code before a pose is read.
    void Refresh() const;
    PendingForces pending_;
    PhysicsWorld* world_ = nullptr;
    btRigidBody* body_ = nullptr;
    // Bullet's body frame sits at the centre of mass on the principal axes;
    // this is that frame in the object's frame (the world keeps it current).
    glm::vec3 comLocal_{0.0f};
    glm::quat comRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace zv
