// SPDX-License-Identifier: MIT
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

// Takes a collider out of Bullet; its body, if any, rebuilds its shape.
void PhysicsWorldImpl::DropParts(PhysicsColliderState& c) {
    if (c.object) {
        world.removeCollisionObject(c.object.get());
        c.object.reset();
    }
    if (c.attached) {
        c.attached->needsShape = true;
        if (c.shape && c.attached->compound)
            c.attached->compound->removeChildShape(c.shape.get());
    }
    c.shape.reset();
    c.built = false;
}

void PhysicsWorldImpl::AddObject(btCollisionObject* object, int group, int mask) {
    if (auto* body = btRigidBody::upcast(object)) {
        world.addRigidBody(body, group, mask);
    } else {
        world.addCollisionObject(object, group, mask);
    }
}

void PhysicsWorldImpl::BuildStatic(PhysicsColliderState& c) {
    Transform& t = c.collider->transform();
    c.scale = t.lossyScale();
    c.key = c.collider->ShapeKey();
    c.shape = c.collider->CreateShape(c.scale);
    c.built = true;
    c.stamp = ChainStamp(&t);
    if (!c.shape)
        return;
    btTransform pose = MakeTransform(t.TransformPoint(c.key.center), t.rotation());
    c.holder = nullptr;
    c.single = &c;
    c.rider = nullptr;
    c.trigger = c.key.isTrigger;
    c.dynamic = false;
    c.layerBits = 1u << c.layer;
    if (c.key.isTrigger) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c.object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape.get());
        info.m_friction = c.key.friction;
        info.m_restitution = c.key.bounciness;
        c.object = std::make_unique<btRigidBody>(info);
        c.object->setCollisionFlags(c.object->getCollisionFlags() |
                                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
    c.object->setWorldTransform(pose);
    c.object->setUserPointer(static_cast<PhysicsObjectOwner*>(&c));
    AddObject(c.object.get(), LayerBit(c.layer), c.mask);
}

void PhysicsWorldImpl::ApplyMassProps(PhysicsBodyState& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        float m = std::max(rb.mass, MIN_MASS);
        body.setMassProps(m, b.unitInertia * m);
    }
    body.updateInertiaTensor();
}

// Object pose as Bullet holds it (the transform may lag or lead it).
btTransform PhysicsWorldImpl::ObjectPose(const PhysicsBodyState& b) const {
    return b.body->getWorldTransform() * b.principal.inverse();
}

void PhysicsWorldImpl::RebuildBody(PhysicsBodyState& b) {
    Rigidbody& rb = *b.rb;
    Transform& bt = rb.transform();
    btTransform objectPose = ObjectPose(b);
    btTransform frameInverse = MakeTransform(bt.position(), bt.rotation()).inverse();

    world.removeRigidBody(b.body.get());
    for (auto* c : b.solids)
        c->shape.reset();
    for (auto* c : b.triggers) {
        if (c->object)
            world.removeCollisionObject(c->object.get());
        c->object.reset();
        c->shape.reset();
    }
    b.solids.clear();
    b.triggers.clear();
    for (auto& c : colliders) {
        if (c->attached != &b)
            continue;
        c->key = c->collider->ShapeKey();
        (c->key.isTrigger ? b.triggers : b.solids).push_back(c.get());
    }

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    std::vector<float> volumes;
    std::vector<btTransform> poses;
    float totalVolume = 0.0f;
    uint32_t layerBits = 0;
    auto place = [&](PhysicsColliderState& c) {
        Transform& t = c.collider->transform();
        c.key = c.collider->ShapeKey();
        c.scale = t.lossyScale();
        c.relative = frameInverse * MakeTransform(t.TransformPoint(c.key.center), t.rotation());
        c.stamp = ChainStamp(&t, &bt);
        c.shape = c.collider->CreateShape(c.scale);
        c.built = true;
    };
    std::vector<PhysicsColliderState*> made;
    for (auto* c : b.solids) {
        place(*c);
        if (!c->shape)
            continue;
        made.push_back(c);
        float v = std::max(c->collider->Volume(c->scale), 0.0f);
        volumes.push_back(v);
        poses.push_back(c->relative);
        totalVolume += v;
        layerBits |= 1u << c->layer;
    }
    b.solids = made;

    btTransform principal = btTransform::getIdentity();
    btVector3 unitInertia(0.4f, 0.4f, 0.4f);
    if (!b.solids.empty()) {
        std::vector<btScalar> masses(b.solids.size());
        for (size_t i = 0; i < b.solids.size(); ++i) {
            masses[i] =
                totalVolume > 0.0f ? volumes[i] / totalVolume : 1.0f / static_cast<float>(b.solids.size());
            compound->addChildShape(poses[i], b.solids[i]->shape.get());
        }
        compound->calculatePrincipalAxisTransform(masses.data(), principal, unitInertia);
        btTransform toPrincipal = principal.inverse();
        auto shifted = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            shifted->addChildShape(toPrincipal * poses[i], b.solids[i]->shape.get());
        }
        compound = std::move(shifted);
        unitInertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f));
    }

    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    b.principal = principal;
    b.unitInertia = unitInertia;
    rb.SetMassFrame({}, ToGlm(principal.getOrigin()), ToGlm(principal.getRotation()));
    btTransform bodyPose = objectPose * principal;
    b.body->setWorldTransform(bodyPose);
    b.body->setInterpolationWorldTransform(bodyPose);
    b.lastPose = bodyPose;
    ApplyMassProps(b);
    if (!b.solids.empty()) {
        b.body->setFriction(b.solids.front()->key.friction);
        b.body->setRestitution(b.solids.front()->key.bounciness);
    }
    b.layerBits = layerBits;
    AddObject(b.body.get(), LayerBit(FilterLayer(b)), LayerMask(FilterLayer(b)));
    if (!rb.isKinematic)
        b.body->activate(true);

    for (auto* c : b.triggers) {
        place(*c);
        if (!c->shape)
            continue;
        c->single = c;
        c->holder = nullptr;
        c->rider = &b;
        c->trigger = true;
        c->dynamic = false;
        c->layerBits = 1u << c->layer;
        c->object = std::make_unique<btCollisionObject>();
        c->object->setCollisionShape(c->shape.get());
        c->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
        c->object->setActivationState(DISABLE_DEACTIVATION);
        c->object->setWorldTransform(objectPose * c->relative);
        c->object->setUserPointer(static_cast<PhysicsObjectOwner*>(c));
        AddObject(c->object.get(), LayerBit(c->layer), c->mask);
    }
    b.needsShape = false;
}

}  // namespace zv
