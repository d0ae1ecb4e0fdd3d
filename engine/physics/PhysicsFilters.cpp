// SPDX-License-Identifier: MIT
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace zv {

// Friction and bounciness combine as the average of the two colliders.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                      const btCollisionObjectWrapper* b, int, int indexB) {
    PhysicsColliderState* ca = Resolve(OwnerOf(a->getCollisionObject()), indexA);
    PhysicsColliderState* cb = Resolve(OwnerOf(b->getCollisionObject()), indexB);
    if (!ca || !cb)
        return false;
    cp.m_combinedFriction = (ca->key.friction + cb->key.friction) * 0.5f;
    cp.m_combinedRestitution = (ca->key.bounciness + cb->key.bounciness) * 0.5f;
    return true;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
        return false;
    }
    auto* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    auto* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b)
        return true;
    if (a->rider && a->rider == b->rider)
        return false;
    // Contacts matter only against a dynamic body; trigger overlaps always.
    return a->trigger || b->trigger || a->dynamic || b->dynamic;
}

namespace {

// One collider's own object that no solver moves: a static collider, a
// static trigger or a trigger riding on a body.
bool HoldsStill(const btCollisionObject* object) {
    const PhysicsObjectOwner* owner = OwnerOf(object);
    return owner && owner->single && !owner->holder && !owner->dynamic;
}

uint64_t PairKey(const btBroadphasePair& pair) {
    auto id = [](const btBroadphaseProxy* p) {
        return static_cast<uint64_t>(static_cast<uint32_t>(p->m_uniqueId));
    };
    return id(pair.m_pProxy0) << 32 | id(pair.m_pProxy1);
}

}  // namespace

PairDispatcher::PairDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&PairDispatcher::NearCallback);
}

void PairDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
    static_cast<PairDispatcher&>(dispatcher).Near(pair, info);
}

void PairDispatcher::Near(btBroadphasePair& pair, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!HoldsStill(a) || !HoldsStill(b)) {
        defaultNearCallback(pair, *this, info);
        return;
    }
    Still& still = still_[PairKey(pair)];
    if (still.step != step_) {
        still.step = step_;
        ++visited_;
    }
    if (!needsCollision(a, b)) {
        // Bullet leaves the pair alone too; it is worked out afresh once it counts again.
        still.repeats = 0;
        defaultNearCallback(pair, *this, info);
        return;
    }
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    if (still.repeats >= 2 && still.algorithm == pair.m_algorithm && SameTransform(still.a, ta) &&
        SameTransform(still.b, tb)) {
        ++skipped_;
        return;
    }
    defaultNearCallback(pair, *this, info);
    bool same = still.repeats > 0 && still.algorithm == pair.m_algorithm && SameTransform(still.a, ta) &&
                SameTransform(still.b, tb);
    still.repeats = same ? still.repeats + 1 : (pair.m_algorithm ? 1 : 0);
    still.algorithm = pair.m_algorithm;
    still.a = ta;
    still.b = tb;
}

// Pairs gone from the broadphase are forgotten at once: a pair made again
// later starts with an empty manifold and must be worked out.
void PairDispatcher::EndStep() {
    if (still_.size() == visited_)
        return;
    std::erase_if(still_, [this](const auto& entry) { return entry.second.step != step_; });
}

}  // namespace zv
