// SPDX-License-Identifier: MIT
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace zv {

namespace {

// Queries filter by their own mask only: the objects' collision masks say
// what they touch, not what may look at them.
bool QueryAccepts(const btBroadphaseProxy* proxy, uint32_t layerMask) {
    auto* owner = OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    uint32_t bits = owner ? owner->layerBits : static_cast<uint32_t>(proxy->m_collisionFilterGroup);
    return (bits & layerMask) != 0;
}

PhysicsColliderState* RayCollider(const btCollisionWorld::LocalRayResult& r, uint32_t layerMask) {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysicsColliderState* c = Resolve(OwnerOf(r.m_collisionObject), index);
    if (!c || !((1u << c->layer) & layerMask))
        return nullptr;
    return c;
}

class ClosestHit : public btCollisionWorld::ClosestRayResultCallback {
public:
    ClosestHit(const btVector3& from, const btVector3& to, uint32_t mask)
        : ClosestRayResultCallback(from, to), mask_(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask_); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        PhysicsColliderState* c = RayCollider(r, mask_);
        if (!c)
            return m_closestHitFraction;
        hit = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    PhysicsColliderState* hit = nullptr;

private:
    uint32_t mask_;
};

struct RayHitRecord {
    PhysicsColliderState* collider;
    float fraction;
    btVector3 normal;
};

class AllHits : public btCollisionWorld::RayResultCallback {
public:
    explicit AllHits(uint32_t mask) : mask_(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask_); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        PhysicsColliderState* c = RayCollider(r, mask_);
        if (!c)
            return m_closestHitFraction;
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({c, r.m_hitFraction, n});
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;
    }
    std::vector<RayHitRecord> hits;

private:
    uint32_t mask_;
};

class SphereContacts : public btCollisionWorld::ContactResultCallback {
public:
    SphereContacts(const btCollisionObject* query, uint32_t mask) : query_(query), mask_(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask_); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        if (cp.getDistance() > 0.0f)
            return 0.0f;
        bool aIsQuery = a->getCollisionObject() == query_;
        PhysicsColliderState* c = aIsQuery ? Resolve(OwnerOf(b->getCollisionObject()), indexB)
                                           : Resolve(OwnerOf(a->getCollisionObject()), indexA);
        if (c && ((1u << c->layer) & mask_))
            found.push_back(c);
        return 0.0f;
    }
    std::vector<PhysicsColliderState*> found;

private:
    const btCollisionObject* query_;
    uint32_t mask_;
};

bool RayEnds(const Ray& ray, float maxDistance, btVector3& from, btVector3& to, float& length) {
    float dirLength = glm::length(ray.direction);
    if (!(dirLength > 1e-8f) || !(maxDistance > 0.0f))
        return false;
    length = std::min(maxDistance, RAY_MAX_LENGTH);
    from = ToBt(ray.origin);
    to = ToBt(ray.origin + ray.direction / dirLength * length);
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    btVector3 from, to;
    float length = 0.0f;
    if (!RayEnds(ray, maxDistance, from, to, length))
        return false;
    impl_->Sync();
    ClosestHit cb(from, to, layerMask);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit)
        return false;
    hit.collider = cb.hit->collider;
    hit.point = ToGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * length;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    std::vector<RaycastHit> out;
    btVector3 from, to;
    float length = 0.0f;
    if (!RayEnds(ray, maxDistance, from, to, length))
        return out;
    impl_->Sync();
    AllHits cb(layerMask);
    impl_->world.rayTest(from, to, cb);
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->id < b.collider->id;
    });
    for (const auto& h : cb.hits) {
        RaycastHit r;
        r.collider = h.collider->collider;
        r.point = ToGlm(from.lerp(to, h.fraction));
        r.normal = glm::normalize(ToGlm(h.normal));
        r.distance = h.fraction * length;
        out.push_back(r);
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   uint32_t layerMask) {
    std::vector<Collider*> out;
    if (!(radius > 0.0f))
        return out;
    impl_->Sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    SphereContacts cb(&probe, layerMask);
    impl_->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](auto* a, auto* b) { return a->collider->creationIndex() < b->collider->creationIndex(); });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (auto* c : cb.found)
        out.push_back(c->collider);
    return out;
}

}  // namespace zv
