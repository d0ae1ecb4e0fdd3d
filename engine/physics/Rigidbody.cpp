// SPDX-License-Identifier: MIT
#include "engine/physics/Rigidbody.h"

#include <utility>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Constraints read as a number, one flag name, or a list of flag names.
template <>
struct FieldCodec<RigidbodyConstraints> {
    // Accepts exactly the forms Apply can convert, because Apply dereferences the enum lookup
    // without testing it. A fractional number such as 2.0 is refused, while an empty list passes
    // and means no constraints.
    static bool Check(const Json& j, std::string& error) {
        if (j.is_number_integer())
            return true;
        auto known = [](const Json& name) {
            return name.is_string() &&
                   TypeRegistry::Get().EnumValue(typeid(RigidbodyConstraints), name.get<std::string>());
        };
        if (known(j))
            return true;
        if (j.is_array()) {
            // One unknown name rejects the whole list, so a misspelt flag is reported rather than
            // dropped from the set.
            bool ok = true;
            for (const auto& name : j)
                ok = ok && known(name);
            if (ok)
                return true;
        }
        error = "expected constraint flags (a number, a name or a list of names), found " + j.dump();
        return false;
    }
    // Must run on a value that Check accepted. Names are ORed together: ["FREEZE_POSITION_X",
    // "FREEZE_ROTATION_Y"] gives 2 | 32 = 34.
    static void Apply(RigidbodyConstraints& out, const Json& j, const FieldContext&) {
        auto value = [](const Json& name) {
            return static_cast<uint32_t>(
                *TypeRegistry::Get().EnumValue(typeid(RigidbodyConstraints), name.get<std::string>()));
        };
        uint32_t bits = 0;
        if (j.is_number_integer()) {
            bits = j.get<uint32_t>();
        } else if (j.is_string()) {
            bits = value(j);
        } else {
            for (const auto& name : j)
                bits |= value(name);
        }
        // Masking keeps bits 1 to 6 only, so a number such as 255 becomes 126 (FREEZE_ALL) and 1
        // becomes 0 (NONE).
        out =
            static_cast<RigidbodyConstraints>(bits & static_cast<uint32_t>(RigidbodyConstraints::FREEZE_ALL));
    }
};

ZV_REGISTER_TYPE(Rigidbody) {
    using C = RigidbodyConstraints;
    // FieldCodec above looks names up in this table, so a flag missing here is refused when read
    // by name. The combined names let one word stand for several bits: FREEZE_ROTATION is 16 + 32
    // + 64 = 112.
    TypeRegistry::Get().RegisterEnum<C>({{"NONE", C::NONE},
                                         {"FREEZE_POSITION_X", C::FREEZE_POSITION_X},
                                         {"FREEZE_POSITION_Y", C::FREEZE_POSITION_Y},
                                         {"FREEZE_POSITION_Z", C::FREEZE_POSITION_Z},
                                         {"FREEZE_ROTATION_X", C::FREEZE_ROTATION_X},
                                         {"FREEZE_ROTATION_Y", C::FREEZE_ROTATION_Y},
                                         {"FREEZE_ROTATION_Z", C::FREEZE_ROTATION_Z},
                                         {"FREEZE_POSITION", C::FREEZE_POSITION},
                                         {"FREEZE_ROTATION", C::FREEZE_ROTATION},
                                         {"FREEZE_ALL", C::FREEZE_ALL}});
    type.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Operation("WakeUp", &Rigidbody::WakeUp)
        .Operation("Sleep", &Rigidbody::Sleep);
}

Rigidbody::Rigidbody() = default;

// A body still attached when it is destroyed has to leave the world here, or the world would keep
// a reference to a dead object.
Rigidbody::~Rigidbody() {
    if (world_)
        world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    // An attached body is not added a second time.
    if (world_)
        return;
    gameObject().scene().GetSystem<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_)
        world_->RemoveBody(*this);
}

btRigidBody* Rigidbody::bulletBody() const {
    return body_;
}

// Runs for attaching and detaching alike. Clearing pending_ keeps forces gathered under one Bullet
// body from acting on the next, and the quaternion, written w first, is the identity.
void Rigidbody::SetWorld(PhysicsWorldKey, PhysicsWorld* world, btRigidBody* body) {
    world_ = world;
    body_ = body;
    comLocal_ = glm::vec3(0.0f);
    comRotation_ = glm::quat(1, 0, 0, 0);
    pending_ = {};
}

void Rigidbody::SetMassFrame(PhysicsWorldKey, const glm::vec3& centre, const glm::quat& rotation) {
    comLocal_ = centre;
    comRotation_ = rotation;
}

// Hands the forces over and leaves zeros and any = false behind, so each force is taken for one
// step only.
Rigidbody::PendingForces Rigidbody::TakePendingForces(PhysicsWorldKey) {
    return std::exchange(pending_, {});
}

// The pose readers are const but SyncBody needs a mutable body, hence the cast. Without a world
// there is nothing to catch up with.
void Rigidbody::Refresh() const {
    if (world_)
        world_->SyncBody(const_cast<Rigidbody&>(*this));
}

// Continuous modes are only summed here and set pending_.any; the two instant modes change the
// Bullet body at once and return before that flag. A zero force leaves early, so it neither wakes
// the body nor marks anything pending.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!body_ || isKinematic || force == glm::vec3(0.0f))
        return;
    switch (mode) {
        case ForceMode::FORCE:
            pending_.force += force;
            break;
        case ForceMode::ACCELERATION:
            pending_.acceleration += force;
            break;
        case ForceMode::IMPULSE:
            body_->activate(true);
            body_->applyCentralImpulse(ToBt(force));
            return;
        case ForceMode::VELOCITY_CHANGE:
            body_->activate(true);
            // setLinearVelocity does not apply the linear factor itself, so it is multiplied in
            // here: an axis whose factor is 0 gains no speed.
            body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force) * body_->getLinearFactor());
            return;
    }
    pending_.any = true;
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (!body_ || isKinematic || force == glm::vec3(0.0f))
        return;
    switch (mode) {
        case ForceMode::FORCE:
            pending_.pointForce += force;
            // The moment is taken about the world origin, so the centre of mass may still change
            // before the step. A force (0, 10, 0) at (2, 0, 0) stores (0, 0, 20); with the centre
            // at (1, 0, 0), subtracting centre x force leaves a torque of (0, 0, 10).
            pending_.pointMoment += glm::cross(worldPoint, force);
            pending_.any = true;
            return;
        case ForceMode::ACCELERATION:
            // Multiplying by mass turns the acceleration into the force that produces it, so it
            // shares the point sums above.
            AddForceAtPosition(force * mass, worldPoint, ForceMode::FORCE);
            return;
        case ForceMode::IMPULSE:
        case ForceMode::VELOCITY_CHANGE: {
            // Bullet divides an impulse by the mass, so a velocity change is multiplied by it
            // first.
            glm::vec3 impulse = mode == ForceMode::IMPULSE ? force : force * mass;
            body_->activate(true);
            // applyImpulse expects the point relative to the centre of mass, not a world position.
            body_->applyImpulse(ToBt(impulse), ToBt(worldPoint - centerOfMassWorld()));
            return;
        }
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!body_ || isKinematic || torque == glm::vec3(0.0f))
        return;
    if (mode == ForceMode::FORCE || mode == ForceMode::ACCELERATION) {
        pending_.torque += torque;
        pending_.any = true;
        return;
    }
    body_->activate(true);
    body_->applyTorqueImpulse(ToBt(torque));
}

glm::vec3 Rigidbody::velocity() const {
    return body_ ? ToGlm(body_->getLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!body_ || isKinematic)
        return;
    // Setting zero does not wake a sleeping body; any other velocity must, or Bullet would leave
    // the body where it is.
    if (v != glm::vec3(0.0f))
        body_->activate(true);
    body_->setLinearVelocity(ToBt(v));
}

glm::vec3 Rigidbody::angularVelocity() const {
    return body_ ? ToGlm(body_->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!body_ || isKinematic)
        return;
    if (w != glm::vec3(0.0f))
        body_->activate(true);
    body_->setAngularVelocity(ToBt(w));
}

// Bullet's origin is the centre of mass, so the rotated offset is taken off to reach the object's
// origin. With comLocal_ (0, 1, 0), no rotation and Bullet's origin at (0, 3, 0), the result is
// (0, 2, 0).
glm::vec3 Rigidbody::position() const {
    Refresh();
    if (!body_)
        return transform().position();
    const btTransform& t = body_->getWorldTransform();
    glm::quat objectRot = rotation();
    return ToGlm(t.getOrigin()) - objectRot * comLocal_;
}

glm::quat Rigidbody::rotation() const {
    Refresh();
    if (!body_)
        return transform().rotation();
    btQuaternion q = body_->getWorldTransform().getRotation();
    // The body's rotation is the object's times comRotation_, so the inverse on the right undoes
    // it. glm's constructor takes w first, whereas Bullet's takes it last.
    return glm::normalize(glm::quat(q.w(), q.x(), q.y(), q.z()) * glm::inverse(comRotation_));
}

void Rigidbody::MovePosition(const glm::vec3& worldPosition) {
    if (!body_) {
        transform().SetPosition(worldPosition);
        return;
    }
    // rotation() also brings in any transform change made by code, so it must come before the
    // Bullet transform is copied.
    glm::quat objectRot = rotation();
    btTransform t = body_->getWorldTransform();
    t.setOrigin(ToBt(worldPosition + objectRot * comLocal_));
    body_->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms; updating both would leave it no speed to push with. A dynamic body gets both, so
    // it is not blended from its old place.
    if (!isKinematic)
        body_->setInterpolationWorldTransform(t);
    body_->activate(true);
}

void Rigidbody::MoveRotation(const glm::quat& worldRotation) {
    if (!body_) {
        transform().SetRotation(worldRotation);
        return;
    }
    // Read before the new pose is set, since the object's origin must stay put while the mass
    // centre swings round it. With the object at the origin and comLocal_ (1, 0, 0), a quarter
    // turn about z puts Bullet's origin at (0, 1, 0).
    glm::vec3 objectPos = position();
    glm::quat r = glm::normalize(worldRotation);
    glm::quat bodyRot = r * comRotation_;
    btTransform t(btQuaternion(bodyRot.x, bodyRot.y, bodyRot.z, bodyRot.w), ToBt(objectPos + r * comLocal_));
    body_->setWorldTransform(t);
    if (!isKinematic)
        body_->setInterpolationWorldTransform(t);
    body_->activate(true);
}

void Rigidbody::WakeUp() {
    if (body_)
        body_->activate(true);
}

void Rigidbody::Sleep() {
    if (!body_ || isKinematic)
        return;
    // Velocities are cleared first so that the body does not resume its old motion when something
    // wakes it.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

bool Rigidbody::IsSleeping() const {
    return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

// SetWorld resets comLocal_ on detaching, so a detached body reports its object's origin.
glm::vec3 Rigidbody::centerOfMassWorld() const {
    Refresh();
    if (!body_)
        return transform().TransformPoint(comLocal_);
    return ToGlm(body_->getCenterOfMassPosition());
}

}  // namespace zv
