// SPDX-License-Identifier: MIT
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

// Runs one fixed step as a chain of stages that share the bodies vector. Sync comes first because
// it rebuilds the bodies and shapes the forces and triggers act on. Deliver comes last because its
// callbacks may add or remove bodies, which the loops before it could not survive.
void PhysicsWorldImpl::Step() {
    Sync();
    ApplyForces();
    MoveRidingTriggers();
    for (auto& b : bodies)
        b->preVelocity = ToGlm(b->body->getLinearVelocity());
    float dt = Time::fixedDeltaTime;
    if (dt > 0.0f) {
        dispatcher.BeginStep();
        // Zero substeps makes Bullet take dt as one step instead of cutting it into its default
        // 1/60 s pieces.
        world.stepSimulation(dt, 0);
        dispatcher.EndStep();
    }
    ++steps;
    WriteBack();
    GatherPairs();
    DiffPairs();
    Deliver();
}

void PhysicsWorldImpl::ApplyForces() {
    for (auto& b : bodies) {
        Rigidbody& rb = *b->rb;
        Rigidbody::PendingForces p = rb.TakePendingForces({});
        if (!p.any)
            continue;
        btRigidBody& body = *b->body;
        if (!rb.isKinematic) {
            body.activate(true);
            glm::vec3 com = ToGlm(body.getCenterOfMassPosition());
            glm::vec3 force = p.force + p.pointForce + p.acceleration * std::max(rb.mass, MIN_MASS);
            // pointMoment is about the world origin, so the centre of mass's share comes off. A
            // force (0,10,0) at (3,0,0) has moment z 30; with the centre at (1,0,0), 10 is
            // subtracted and 20 remains.
            glm::vec3 torque = p.torque + p.pointMoment - glm::cross(com, p.pointForce);
            body.applyCentralForce(ToBt(force));
            body.applyTorque(ToBt(torque));
        }
    }
}

void PhysicsWorldImpl::MoveRidingTriggers() {
    for (auto& b : bodies) {
        if (b->triggers.empty())
            continue;
        btTransform objectPose = ObjectPose(*b);
        for (auto* c : b->triggers) {
            if (c->object)
                c->object->setWorldTransform(objectPose * c->relative);
        }
    }
}

void PhysicsWorldImpl::WriteBack() {
    for (auto& b : bodies) {
        const btTransform& pose = b->body->getWorldTransform();
        if (SameTransform(pose, b->lastPose))
            continue;
        b->lastPose = pose;
        // UpdateBody gives Bullet the object's pose times principal, so the inverse recovers the
        // object's pose.
        btTransform objectPose = pose * b->principal.inverse();
        Transform& t = b->rb->transform();
        t.SetPositionAndRotation(ToGlm(objectPose.getOrigin()),
                                 glm::normalize(ToGlm(objectPose.getRotation())));
    }
    // After every write: a body under another body sees its parent's move too.
    for (auto& b : bodies)
        b->stamp = ChainStamp(&b->rb->transform());
}

}  // namespace zv
