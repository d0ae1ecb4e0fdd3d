// SPDX-License-Identifier: MIT
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

// Owns the Bullet world and keeps a state record for each Rigidbody and Collider that registers.
// Adding or removing one changes the records and sets structureDirty; the next Sync then works out
// which collider belongs to which body. The index maps point into the vectors that own the
// records, so both have to change together. Bullet holds raw pointers to the objects and shapes,
// which is why removal takes an object out of the world before freeing it.
PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& w)
    : owner(w),
      settings(PhysicsSettings::Load(Paths::SettingsFolder() + "/Physics.json")),
      dispatcher(&config),
      world(&dispatcher, &broadphase, &solver, &config) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(settings.gravity));
    // The step then refreshes the bounding boxes of active objects only, so UpdateBody and
    // UpdateStatic refresh a box themselves after moving its object.
    world.setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = settings.solverIterations;
    if (settings.twoFrictionDirections) {
        info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    } else {
        info.m_solverMode &= ~SOLVER_USE_2_FRICTION_DIRECTIONS;
    }
    // This hook is global to Bullet and shared by all worlds. It is called only for objects
    // carrying CF_CUSTOM_MATERIAL_CALLBACK.
    gContactAddedCallback = &CombineMaterials;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // The records are declared after the world and so are freed before it. Their objects have to
    // leave the world here, or its destructor would reach freed memory.
    for (auto& c : colliders)
        DropParts(*c);
    for (auto& b : bodies) {
        world.removeRigidBody(b->body.get());
        b->rb->SetWorld({}, nullptr, nullptr);
    }
    for (auto& c : colliders)
        c->collider->SetWorld({}, nullptr);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>(*this)) {}

// Defaulted here because the header only declares PhysicsWorldImpl, and unique_ptr needs the full
// type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep() {
    impl_->Step();
}

void PhysicsWorld::Sync() {
    impl_->Sync();
}

void PhysicsWorld::SyncBody(Rigidbody& body) {
    auto& im = *impl_;
    Scene* s = im.scene();
    if (!s)
        return;
    // With the structure out of date, this body's collider lists may be wrong, so a full Sync
    // replaces the single update.
    if (im.structureDirty || s->hierarchyVersion() != im.seenHierarchy) {
        im.Sync();
        return;
    }
    auto it = im.bodyIndex.find(&body);
    if (it != im.bodyIndex.end())
        im.UpdateBody(*it->second);
}

const PhysicsSettings& PhysicsWorld::settings() const {
    return impl_->settings;
}

glm::vec3 PhysicsWorld::gravity() const {
    return ToGlm(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    impl_->world.setGravity(ToBt(g));
    for (auto& b : impl_->bodies) {
        if (b->rb->useGravity)
            b->body->activate(true);
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return impl_->world;
}

int64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    auto& im = *impl_;
    auto state = std::make_unique<PhysicsBodyState>();
    PhysicsBodyState& b = *state;
    b.rb = &rb;
    b.body = nullptr;
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    // Bullet treats a mass of 0 as static, hence the lower bound. There is no motion state;
    // WriteBack reads the pose straight from the body.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, MIN_MASS), nullptr, b.compound.get(),
                                                  btVector3(0.4f, 0.4f, 0.4f));
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setSleepingThresholds(im.settings.sleepLinearVelocity, im.settings.sleepAngularVelocity);
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    Transform& t = rb.transform();
    btTransform pose = MakeTransform(t.position(), t.rotation());
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.lastPose = pose;
    b.stamp = ChainStamp(&t);
    b.scale = t.lossyScale();
    b.layer = rb.gameObject().layer();
    b.mask = LayerMask(b.layer);
    b.holder = &b;
    b.rider = &b;
    b.dynamic = !rb.isKinematic;
    // The pointer passes through void*, so it must be stored as the exact type OwnerOf casts it
    // back to.
    b.body->setUserPointer(static_cast<PhysicsObjectOwner*>(&b));
    rb.SetWorld({}, this, b.body.get());
    // Must precede ApplyParams: the kinematic marker starts at -1, so that first call takes the
    // body out of the world and adds it again.
    im.AddObject(b.body.get(), LayerBit(b.layer), b.mask);
    im.ApplyParams(b);
    im.bodyIndex[&rb] = &b;
    im.bodies.push_back(std::move(state));
    im.structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    auto& im = *impl_;
    auto it = im.bodyIndex.find(&rb);
    if (it == im.bodyIndex.end())
        return;
    PhysicsBodyState* b = it->second;
    im.world.removeRigidBody(b->body.get());
    std::vector<PhysicsColliderState*> riders;
    for (auto& c : im.colliders) {
        if (c->attached != b)
            continue;
        if (c->object)
            im.world.removeCollisionObject(c->object.get());
        c->object.reset();
        // The collider's record outlives the body. Detached and unbuilt, it is given to a body
        // further up or made static by the next Sync.
        c->attached = nullptr;
        c->built = false;
        riders.push_back(c.get());
    }
    // Freed from user to used: the body points at the compound, and the compound at the colliders'
    // shapes.
    b->body.reset();
    b->compound.reset();
    for (auto* c : riders)
        c->shape.reset();
    rb.SetWorld({}, nullptr, nullptr);
    im.bodyIndex.erase(it);
    std::erase_if(im.bodies, [b](const auto& p) { return p.get() == b; });
    im.structureDirty = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    auto& im = *impl_;
    // Adding a collider twice changes nothing.
    if (im.colliderIndex.count(&collider))
        return;
    auto state = std::make_unique<PhysicsColliderState>();
    state->collider = &collider;
    // Ids start at 1 and are not reused, so a later collider at the same address can still be told
    // apart.
    state->id = ++im.nextColliderId;
    state->layer = collider.gameObject().layer();
    state->mask = LayerMask(state->layer);
    state->key = collider.ShapeKey();
    collider.SetWorld({}, this);
    im.colliderIndex[&collider] = state.get();
    im.colliders.push_back(std::move(state));
    im.structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    auto& im = *impl_;
    auto it = im.colliderIndex.find(&collider);
    if (it == im.colliderIndex.end())
        return;
    PhysicsColliderState* c = it->second;
    im.DropParts(*c);
    if (c->attached) {
        // The stored key is used, not the component's present setting, because a trigger flag
        // changed since the last build has not moved the collider between lists. If it is in
        // neither list, erase does nothing.
        auto& list = c->key.isTrigger ? c->attached->triggers : c->attached->solids;
        std::erase(list, c);
        c->attached->needsShape = true;
    }
    // Pairs hold raw pointers to this record, so they are dealt with before it is freed below.
    im.ForgetPairsOf(c->id);
    collider.SetWorld({}, nullptr);
    im.colliderIndex.erase(it);
    std::erase_if(im.colliders, [c](const auto& p) { return p.get() == c; });
    im.structureDirty = true;
}

}  // namespace zv
