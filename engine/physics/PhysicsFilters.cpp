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

}  // namespace zv
