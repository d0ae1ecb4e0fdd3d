// SPDX-License-Identifier: MIT
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

// Carries scene changes into the Bullet world, finding them by comparison: stamps for transforms,
// ShapeKey for shapes, the applied values for Rigidbody settings. When the hierarchy version moved
// or structureDirty is set, Restructure first settles which body each collider belongs to, and the
// later passes rely on those links. Restructure only marks a body with needsShape; UpdateBody does
// the rebuild, once, however many changes asked for it. Without a scene nothing happens and the
// dirty flag stays set.
void PhysicsWorldImpl::Sync() {
    Scene* s = scene();
    if (!s)
        return;
    if (structureDirty || s->hierarchyVersion() != seenHierarchy)
        Restructure(*s);
    for (auto& b : bodies)
        ApplyParams(*b);
    for (auto& b : bodies)
        UpdateBody(*b);
    for (auto& c : colliders)
        UpdateStatic(*c);
}

// Walks from the collider's own object up to the root, so the nearest registered body wins. Null
// means the collider stands alone and UpdateStatic looks after it.
PhysicsBodyState* PhysicsWorldImpl::FindOwnerBody(const Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->parent()) {
        for (auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (!rb)
                continue;
            // Only bodies of this world are in the index.
            auto it = bodyIndex.find(rb);
            if (it != bodyIndex.end())
                return it->second;
        }
    }
    return nullptr;
}

void PhysicsWorldImpl::Restructure(Scene& s) {
    seenHierarchy = s.hierarchyVersion();
    structureDirty = false;
    for (auto& b : bodies) {
        int layer = b->rb->gameObject().layer();
        int mask = LayerMask(layer);
        if (layer != b->layer || mask != b->mask) {
            b->layer = layer;
            b->mask = mask;
            b->needsShape = true;
        }
    }
    for (auto& c : colliders) {
        PhysicsBodyState* target = FindOwnerBody(*c->collider);
        bool ignore = target && c->collider->staticOnly();
        if (ignore != c->ignored) {
            DropParts(*c);
            c->ignored = ignore;
        }
        if (ignore) {
            if (!c->warnedStatic) {
                Log::Warning("Physics: ", c->collider->typeName(), " on \"", c->collider->gameObject().name,
                             "\" is static only and is ignored under a Rigidbody");
                c->warnedStatic = true;
            }
            continue;
        }
        int layer = c->collider->gameObject().layer();
        int mask = LayerMask(layer);
        bool filterChanged = layer != c->layer || mask != c->mask;
        c->layer = layer;
        c->mask = mask;
        if (target != c->attached) {
            // Only the new body is marked here; the one that lost the collider is found by the
            // member count below.
            DropParts(*c);
            c->attached = target;
            if (target)
                target->needsShape = true;
        } else if (filterChanged) {
            if (c->attached) {
                c->attached->needsShape = true;
            } else {
                // A lone collider has no body to rebuild, so its own parts are dropped and
                // UpdateStatic makes them again with the new layer and mask.
                DropParts(*c);
            }
        }
    }
    for (auto& b : bodies)
        b->memberCount = 0;
    for (auto& c : colliders) {
        if (!c->attached)
            continue;
        if (!c->built)
            c->attached->needsShape = true;
        ++c->attached->memberCount;
    }
    for (auto& b : bodies) {
        // Gained colliders have already marked their body, so this is for losses: two solids and
        // one trigger in the lists against a memberCount of 2 asks for a rebuild.
        if (b->memberCount != b->solids.size() + b->triggers.size())
            b->needsShape = true;
    }
}

// Pushes only the settings that differ from b.applied. Its starting values, such as -1 for the
// flags, differ from what a flag can be, so the first call applies them. The order matters:
// kinematic state resets the markers for mass and gravity, and mass resets the one for gravity.
void PhysicsWorldImpl::ApplyParams(PhysicsBodyState& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    auto& a = b.applied;
    int kinematic = rb.isKinematic ? 1 : 0;
    if (kinematic != a.kinematic) {
        // The flags change while the body is out of the world, so that AddObject registers it
        // afresh as the kind it now is.
        world.removeRigidBody(&body);
        int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (kinematic) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            // A kinematic body is moved by code, so it must not fall asleep.
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0.0f);
        }
        a.kinematic = kinematic;
        b.dynamic = !kinematic;
        a.mass = -1.0f;
        a.useGravity = -1;
        ApplyMassProps(b);
        AddObject(&body, LayerBit(FilterLayer(b)), LayerMask(FilterLayer(b)));
    }
    if (rb.mass != a.mass) {
        if (rb.mass <= 0.0f && !rb.isKinematic) {
            Log::Warning("Rigidbody on \"", rb.gameObject().name, "\": mass ", rb.mass,
                         " is not positive; using ", MIN_MASS);
        }
        ApplyMassProps(b);
        a.mass = rb.mass;
        // Bullet keeps gravity on a body as a force scaled by its mass, so a new mass needs
        // gravity set again.
        a.useGravity = -1;
    }
    float dt = Time::fixedDeltaTime;
    if (rb.drag != a.drag || rb.angularDrag != a.angularDrag || dt != a.dt) {
        // The conversion depends on the step length as well as the drag, so a changed
        // fixedDeltaTime also leads here.
        body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
        a.drag = rb.drag;
        a.angularDrag = rb.angularDrag;
        a.dt = dt;
    }
    int useGravity = rb.useGravity ? 1 : 0;
    if (useGravity != a.useGravity) {
        if (useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            // The flag stops Bullet from giving the body the world's gravity again, for example
            // when it is re-added; the value it already holds must be zeroed separately.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body would otherwise hang where it is and not respond to the change.
        body.activate(true);
        a.useGravity = useGravity;
    }
    uint32_t constraints = static_cast<uint32_t>(rb.effectiveConstraints());
    if (constraints != a.constraints) {
        auto free = [&](RigidbodyConstraints flag) {
            return HasAny(rb.effectiveConstraints(), flag) ? 0.0f : 1.0f;
        };
        using C = RigidbodyConstraints;
        // A factor of 0 blocks an axis and 1 leaves it free: freezing only position Y gives (1, 0,
        // 1).
        body.setLinearFactor(
            btVector3(free(C::FREEZE_POSITION_X), free(C::FREEZE_POSITION_Y), free(C::FREEZE_POSITION_Z)));
        body.setAngularFactor(
            btVector3(free(C::FREEZE_ROTATION_X), free(C::FREEZE_ROTATION_Y), free(C::FREEZE_ROTATION_Z)));
        a.constraints = constraints;
    }
}

// Brings one body up to date with its object: teleports, rescales, child changes.
void PhysicsWorldImpl::UpdateBody(PhysicsBodyState& b) {
    Transform& bt = b.rb->transform();
    uint64_t stamp = ChainStamp(&bt);
    // WriteBack stores the stamp after it has written the poses, so the simulation's own movement
    // is not taken for a teleport here.
    if (stamp != b.stamp) {
        b.stamp = stamp;
        if (bt.lossyScale() != b.scale) {
            b.scale = bt.lossyScale();
            b.needsShape = true;
        }
        btTransform pose = MakeTransform(bt.position(), bt.rotation()) * b.principal;
        if (!SameTransform(pose, b.body->getWorldTransform())) {
            b.body->setWorldTransform(pose);
            // Both transforms are set together, so that Bullet does not read the gap between them
            // as motion.
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
            world.updateSingleAabb(b.body.get());
        }
        b.lastPose = pose;
    }
    if (!b.needsShape) {
        // The stamp stops at the body's object, so moving the whole body changes no child's stamp,
        // while moving a child within it does.
        auto changed = [&](PhysicsColliderState* c) {
            return ChainStamp(&c->collider->transform(), &bt) != c->stamp ||
                   !(c->collider->ShapeKey() == c->key);
        };
        for (auto* c : b.solids) {
            if (changed(c))
                b.needsShape = true;
        }
        for (auto* c : b.triggers) {
            if (changed(c))
                b.needsShape = true;
        }
    }
    if (b.needsShape)
        RebuildBody(b);
}

void PhysicsWorldImpl::UpdateStatic(PhysicsColliderState& c) {
    if (c.attached || c.ignored)
        return;
    // Building gave no shape for this key. Waiting for the key to change avoids another attempt at
    // every Sync.
    if (c.built && !c.shape) {
        if (c.collider->ShapeKey() == c.key)
            return;
    }
    if (!c.built || !(c.collider->ShapeKey() == c.key)) {
        DropParts(c);
        BuildStatic(c);
        return;
    }
    if (!c.object)
        return;
    Transform& t = c.collider->transform();
    uint64_t stamp = ChainStamp(&t);
    if (stamp == c.stamp)
        return;
    c.stamp = stamp;
    // A new scale needs a new shape, while a plain move below only shifts the existing object.
    if (t.lossyScale() != c.scale) {
        DropParts(c);
        BuildStatic(c);
        return;
    }
    // The object sits at the shape's centre, which may be away from the transform's origin.
    c.object->setWorldTransform(MakeTransform(t.TransformPoint(c.key.center), t.rotation()));
    world.updateSingleAabb(c.object.get());
}

}  // namespace zv
