// SPDX-License-Identifier: MIT
// The physics world's insides, shared by the files that implement it:
//   PhysicsWorld.cpp    the public operations; bodies and colliders coming and going
//   PhysicsSync.cpp     bringing the mirror up to date with the scene before a step
//   PhysicsShapes.cpp   compound shapes of bodies, static colliders
//   PhysicsStep.cpp     one step: forces, Bullet's step, poses written back
//   ContactEvents.cpp   touching pairs, their diff against the last step, callbacks
//   PhysicsFilters.cpp  which pairs Bullet considers, contact materials
//   PhysicsQueries.cpp  raycasts and overlap tests
// Internal to engine/physics.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsState.h"
#include "engine/physics/PhysicsWorld.h"

struct btCollisionObjectWrapper;

namespace zv {

class Component;
class Scene;

// Friction and bounciness of a contact: the average of the two colliders'.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                      const btCollisionObjectWrapper* b, int partB, int indexB);

// Pairs Bullet considers: the layers' collision matrix, never a body against
// its own riding triggers, and contacts only where a dynamic body or a
// trigger takes part.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's dispatcher with a memory of the pairs that cannot change. A pair
// of two objects that each hold one collider and are no dynamic body (static
// colliders, static triggers, triggers riding on a body) is only ever a
// trigger overlap: nothing solves its contacts, and its manifold, once
// worked out at a pose, is the same at that pose however often it is worked
// out again (the contact points are refreshed from the same poses and the
// detector gives the same new ones). So such a pair's narrow phase runs
// while either pose changes and for two steps at a pose, then not again until
// one moves; its manifold stays as it was and reads the same.
class PairDispatcher : public btCollisionDispatcher {
public:
    explicit PairDispatcher(btCollisionConfiguration* config);
    // Call once before each of the world's steps, and after it.
    void BeginStep() {
        ++step_;
        visited_ = 0;
    }
    void EndStep();
    // Pairs whose narrow phase was left out, since the world was made.
    int64_t skippedPairs() const { return skipped_; }

private:
    struct Still {
        btTransform a;
        btTransform b;
        const btCollisionAlgorithm* algorithm = nullptr;
        int repeats = 0;
        int64_t step = 0;
    };
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    void Near(btBroadphasePair& pair, const btDispatcherInfo& info);

    std::unordered_map<uint64_t, Still> still_;
    int64_t step_ = 0;
    size_t visited_ = 0;
    int64_t skipped_ = 0;
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl(PhysicsWorld& w);
    ~PhysicsWorldImpl();

    PhysicsWorld& owner;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    PairDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;

    std::vector<std::unique_ptr<PhysicsBodyState>> bodies;
    std::vector<std::unique_ptr<PhysicsColliderState>> colliders;
    std::unordered_map<const Rigidbody*, PhysicsBodyState*> bodyIndex;
    std::unordered_map<const Collider*, PhysicsColliderState*> colliderIndex;
    uint64_t nextColliderId = 0;
    uint64_t seenHierarchy = ~0ull;
    bool structureDirty = true;
    int64_t steps = 0;

    struct Pair {
        uint64_t a = 0;
        uint64_t b = 0;
        PhysicsColliderState* ca = nullptr;
        PhysicsColliderState* cb = nullptr;
        bool trigger = false;
        glm::vec3 point{0.0f};
        // From b towards a.
        glm::vec3 normal{0.0f};
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool SameAs(const Pair& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Pair> previous;
    std::vector<Pair> current;

    enum class EventKind { TRIGGER_ENTER, TRIGGER_EXIT, COLLISION_ENTER };
    struct Event {
        EventKind kind;
        Collider* a;
        Collider* b;
        uint64_t idA;
        uint64_t idB;
        glm::vec3 point;
        glm::vec3 normal;
        glm::vec3 relativeVelocity;
    };
    std::vector<Event> events;
    std::vector<Component*> receivers;

    // The scene whose bodies and colliders this world simulates.
    Scene* scene() const { return owner.scene(); }

    // PhysicsSync.cpp
    void Sync();
    PhysicsBodyState* FindOwnerBody(const Collider& c);
    void Restructure(Scene& s);
    void ApplyParams(PhysicsBodyState& b);
    void UpdateBody(PhysicsBodyState& b);
    void UpdateStatic(PhysicsColliderState& c);

    // PhysicsShapes.cpp
    void DropParts(PhysicsColliderState& c);
    void AddObject(btCollisionObject* object, int group, int mask);
    void BuildStatic(PhysicsColliderState& c);
    void ApplyMassProps(PhysicsBodyState& b);
    btTransform ObjectPose(const PhysicsBodyState& b) const;
    void RebuildBody(PhysicsBodyState& b);

    // PhysicsStep.cpp
    void Step();
    void ApplyForces();
    void MoveRidingTriggers();
    void WriteBack();

    // ContactEvents.cpp
    glm::vec3 PreVelocity(const PhysicsColliderState* c) const;
    void GatherPairs();
    void DiffPairs();
    bool StillLive(Collider* c, uint64_t id) const;
    template <class Fn>
    void DeliverTo(Collider& self, Fn&& call);
    void Deliver();
    void ForgetPairsOf(uint64_t id);
};

}  // namespace zv
