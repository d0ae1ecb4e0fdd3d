#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace zv {

namespace {

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
btTransform MakeTransform(const glm::vec3& p, const glm::quat& r) {
    return btTransform(ToBt(r), ToBt(p));
}

// Every local change from `t` up to (not including) `stop` adds to this sum,
// so any move, rotation, rescale or reparenting along the chain changes it.
uint64_t ChainStamp(const Transform* t, const Transform* stop = nullptr) {
    uint64_t sum = 0;
    for (; t && t != stop; t = t->parent())
        sum += t->changeCount() + 1;
    return sum;
}

int LayerBit(int layer) {
    return static_cast<int>(1u << static_cast<unsigned>(layer));
}
int LayerMask(int layer) {
    return static_cast<int>(Layers::CollisionMask(layer));
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
}

// Velocity loss per step as the drag fields mean it (v *= 1 / (1 + drag dt)),
// turned into Bullet's per-second damping factor.
float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f)
        return 0.0f;
    float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

constexpr float MIN_MASS = 1e-4f;
constexpr float RAY_MAX_LENGTH = 1e6f;

}  // namespace

struct PhysicsBodyState;
struct PhysicsColliderState;

// What a Bullet collision object's user pointer leads to: the body whose
// compound it is (colliders found by child index), or one collider.
struct PhysicsObjectOwner {
    PhysicsBodyState* holder = nullptr;
    PhysicsColliderState* single = nullptr;
    // The body it moves with (also set for a trigger riding on a body).
    PhysicsBodyState* rider = nullptr;
    bool trigger = false;
    bool dynamic = false;
    // Layers of the colliders it holds, for ray queries.
    uint32_t layerBits = 0;
};

struct PhysicsColliderState : PhysicsObjectOwner {
    Collider* collider = nullptr;
    uint64_t id = 0;
    ColliderShapeKey key;
    // The body this collider belongs to (its compound, or riding on it as a trigger).
    PhysicsBodyState* attached = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers have their own object.
    std::unique_ptr<btCollisionObject> object;
    // Pose in the body object's frame, for colliders on a body.
    btTransform relative = btTransform::getIdentity();
    glm::vec3 scale{1.0f};
    // Static: the stamp to the root; on a body: the stamp up to the body's object.
    uint64_t stamp = 0;
    int layer = 0;
    int mask = 0;
    bool built = false;
    // A static-only collider under a body takes no part.
    bool ignored = false;
    bool warnedStatic = false;
};

struct PhysicsBodyState : PhysicsObjectOwner {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    btTransform principal = btTransform::getIdentity();
    btVector3 unitInertia{1, 1, 1};
    std::vector<PhysicsColliderState*> solids;
    std::vector<PhysicsColliderState*> triggers;
    btTransform lastPose = btTransform::getIdentity();
    uint64_t stamp = 0;
    glm::vec3 scale{1.0f};
    glm::vec3 preVelocity{0.0f};
    int layer = 0;
    int mask = 0;
    bool needsShape = true;
    size_t memberCount = 0;
    struct Applied {
        float mass = -1.0f;
        float drag = -1.0f;
        float angularDrag = -1.0f;
        float dt = -1.0f;
        int useGravity = -1;
        int kinematic = -1;
        uint32_t constraints = ~0u;
    } applied;
};

namespace {

PhysicsObjectOwner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsObjectOwner*>(object->getUserPointer()) : nullptr;
}

PhysicsColliderState* Resolve(const PhysicsObjectOwner* owner, int index) {
    if (!owner)
        return nullptr;
    if (owner->single)
        return owner->single;
    if (!owner->holder || index < 0 || index >= static_cast<int>(owner->holder->solids.size()))
        return nullptr;
    return owner->holder->solids[static_cast<size_t>(index)];
}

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

class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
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
};

}  // namespace

struct PhysicsWorldImpl {
    explicit PhysicsWorldImpl(PhysicsWorld& w)
        : owner(w),
          settings(PhysicsSettings::Load(Paths::SettingsFolder() + "/Physics.json")),
          dispatcher(&config),
          world(&dispatcher, &broadphase, &solver, &config) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(settings.gravity));
        world.setForceUpdateAllAabbs(false);
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = settings.solverIterations;
        if (settings.twoFrictionDirections) {
            info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        } else {
            info.m_solverMode &= ~SOLVER_USE_2_FRICTION_DIRECTIONS;
        }
        gContactAddedCallback = &CombineMaterials;
    }

    ~PhysicsWorldImpl() {
        for (auto& c : colliders)
            DropParts(*c);
        for (auto& b : bodies) {
            world.removeRigidBody(b->body.get());
            b->rb->world_ = nullptr;
            b->rb->body_ = nullptr;
        }
        for (auto& c : colliders)
            c->collider->world_ = nullptr;
    }

    PhysicsWorld& owner;
    PhysicsSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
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

    Scene* scene() const {
        if (!bodies.empty())
            return &bodies.front()->rb->gameObject().scene();
        if (!colliders.empty())
            return &colliders.front()->collider->gameObject().scene();
        return nullptr;
    }

    PhysicsBodyState* FindOwnerBody(const Collider& c) {
        for (Transform* t = &c.transform(); t; t = t->parent()) {
            for (auto& comp : t->gameObject().components()) {
                auto* rb = dynamic_cast<Rigidbody*>(comp.get());
                if (!rb || rb->world_ != &owner)
                    continue;
                auto it = bodyIndex.find(rb);
                if (it != bodyIndex.end())
                    return it->second;
            }
        }
        return nullptr;
    }

    // Takes a collider out of Bullet; its body, if any, rebuilds its shape.
    void DropParts(PhysicsColliderState& c) {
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

    void AddObject(btCollisionObject* object, int group, int mask) {
        if (auto* body = btRigidBody::upcast(object)) {
            world.addRigidBody(body, group, mask);
        } else {
            world.addCollisionObject(object, group, mask);
        }
    }

    void BuildStatic(PhysicsColliderState& c) {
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

    void ApplyMassProps(PhysicsBodyState& b) {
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
    btTransform ObjectPose(const PhysicsBodyState& b) const {
        return b.body->getWorldTransform() * b.principal.inverse();
    }

    void RebuildBody(PhysicsBodyState& b) {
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
                masses[i] = totalVolume > 0.0f ? volumes[i] / totalVolume
                                               : 1.0f / static_cast<float>(b.solids.size());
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
        rb.comLocal_ = ToGlm(principal.getOrigin());
        rb.comRotation_ = ToGlm(principal.getRotation());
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
        AddObject(b.body.get(), LayerBit(b.layer), b.mask);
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

    void Restructure(Scene& s) {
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
                    Log::Warning("Physics: ", c->collider->typeName(), " on \"",
                                 c->collider->gameObject().name,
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
                DropParts(*c);
                c->attached = target;
                if (target)
                    target->needsShape = true;
            } else if (filterChanged) {
                if (c->attached) {
                    c->attached->needsShape = true;
                } else {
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
            if (b->memberCount != b->solids.size() + b->triggers.size())
                b->needsShape = true;
        }
    }

    void ApplyParams(PhysicsBodyState& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        auto& a = b.applied;
        int kinematic = rb.isKinematic ? 1 : 0;
        if (kinematic != a.kinematic) {
            world.removeRigidBody(&body);
            int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            if (kinematic) {
                body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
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
            AddObject(&body, LayerBit(b.layer), b.mask);
        }
        if (rb.mass != a.mass) {
            if (rb.mass <= 0.0f && !rb.isKinematic) {
                Log::Warning("Rigidbody on \"", rb.gameObject().name, "\": mass ", rb.mass,
                             " is not positive; using ", MIN_MASS);
            }
            ApplyMassProps(b);
            a.mass = rb.mass;
            a.useGravity = -1;
        }
        float dt = Time::fixedDeltaTime;
        if (rb.drag != a.drag || rb.angularDrag != a.angularDrag || dt != a.dt) {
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
                body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
                body.setGravity(btVector3(0, 0, 0));
            }
            body.activate(true);
            a.useGravity = useGravity;
        }
        uint32_t constraints = static_cast<uint32_t>(rb.effectiveConstraints());
        if (constraints != a.constraints) {
            auto free = [&](RigidbodyConstraints flag) {
                return HasAny(rb.effectiveConstraints(), flag) ? 0.0f : 1.0f;
            };
            using C = RigidbodyConstraints;
            body.setLinearFactor(btVector3(free(C::FREEZE_POSITION_X), free(C::FREEZE_POSITION_Y),
                                           free(C::FREEZE_POSITION_Z)));
            body.setAngularFactor(btVector3(free(C::FREEZE_ROTATION_X), free(C::FREEZE_ROTATION_Y),
                                            free(C::FREEZE_ROTATION_Z)));
            a.constraints = constraints;
        }
    }

    // Brings one body up to date with its object: teleports, rescales, child changes.
    void UpdateBody(PhysicsBodyState& b) {
        Transform& bt = b.rb->transform();
        uint64_t stamp = ChainStamp(&bt);
        if (stamp != b.stamp) {
            b.stamp = stamp;
            if (bt.lossyScale() != b.scale) {
                b.scale = bt.lossyScale();
                b.needsShape = true;
            }
            btTransform pose = MakeTransform(bt.position(), bt.rotation()) * b.principal;
            if (!SameTransform(pose, b.body->getWorldTransform())) {
                b.body->setWorldTransform(pose);
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
                world.updateSingleAabb(b.body.get());
            }
            b.lastPose = pose;
        }
        if (!b.needsShape) {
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

    void UpdateStatic(PhysicsColliderState& c) {
        if (c.attached || c.ignored)
            return;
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
        if (t.lossyScale() != c.scale) {
            DropParts(c);
            BuildStatic(c);
            return;
        }
        c.object->setWorldTransform(MakeTransform(t.TransformPoint(c.key.center), t.rotation()));
        world.updateSingleAabb(c.object.get());
    }

    void Sync() {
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

    void ApplyForces() {
        for (auto& b : bodies) {
            Rigidbody& rb = *b->rb;
            auto& p = rb.pending_;
            if (!p.any)
                continue;
            btRigidBody& body = *b->body;
            if (!rb.isKinematic) {
                body.activate(true);
                glm::vec3 com = ToGlm(body.getCenterOfMassPosition());
                glm::vec3 force = p.force + p.pointForce + p.acceleration * std::max(rb.mass, MIN_MASS);
                glm::vec3 torque = p.torque + p.pointMoment - glm::cross(com, p.pointForce);
                body.applyCentralForce(ToBt(force));
                body.applyTorque(ToBt(torque));
            }
            p = {};
        }
    }

    void MoveRidingTriggers() {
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

    void WriteBack() {
        for (auto& b : bodies) {
            const btTransform& pose = b->body->getWorldTransform();
            if (SameTransform(pose, b->lastPose))
                continue;
            b->lastPose = pose;
            btTransform objectPose = pose * b->principal.inverse();
            Transform& t = b->rb->transform();
            t.SetPositionAndRotation(ToGlm(objectPose.getOrigin()),
                                     glm::normalize(ToGlm(objectPose.getRotation())));
        }
        // After every write: a body under another body sees its parent's move too.
        for (auto& b : bodies)
            b->stamp = ChainStamp(&b->rb->transform());
    }

    glm::vec3 PreVelocity(const PhysicsColliderState* c) const {
        return c && c->attached ? c->attached->preVelocity : glm::vec3(0.0f);
    }

    void GatherPairs() {
        current.clear();
        int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            int points = m->getNumContacts();
            if (points == 0)
                continue;
            auto* oa = OwnerOf(m->getBody0());
            auto* ob = OwnerOf(m->getBody1());
            bool trigger = (oa && oa->trigger) || (ob && ob->trigger);
            for (int k = 0; k < points; ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (trigger && p.getDistance() > 0.0f)
                    continue;
                PhysicsColliderState* ca = Resolve(oa, p.m_index0);
                PhysicsColliderState* cb = Resolve(ob, p.m_index1);
                if (!ca || !cb || ca == cb)
                    continue;
                Pair pair;
                pair.trigger = ca->key.isTrigger || cb->key.isTrigger;
                pair.point = ToGlm((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                pair.normal = ToGlm(p.m_normalWorldOnB);
                if (ca->id > cb->id) {
                    std::swap(ca, cb);
                    pair.normal = -pair.normal;
                }
                pair.a = ca->id;
                pair.b = cb->id;
                pair.ca = ca;
                pair.cb = cb;
                current.push_back(pair);
                break;
            }
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end(),
                                  [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                      current.end());
    }

    void DiffPairs() {
        events.clear();
        size_t i = 0, j = 0;
        while (i < previous.size() || j < current.size()) {
            if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
                const Pair& gone = previous[i++];
                if (gone.trigger) {
                    events.push_back({EventKind::TRIGGER_EXIT,
                                      gone.ca->collider,
                                      gone.cb->collider,
                                      gone.a,
                                      gone.b,
                                      gone.point,
                                      gone.normal,
                                      {}});
                }
            } else if (i == previous.size() || current[j] < previous[i]) {
                const Pair& fresh = current[j++];
                glm::vec3 rel = PreVelocity(fresh.ca) - PreVelocity(fresh.cb);
                events.push_back({fresh.trigger ? EventKind::TRIGGER_ENTER : EventKind::COLLISION_ENTER,
                                  fresh.ca->collider, fresh.cb->collider, fresh.a, fresh.b, fresh.point,
                                  fresh.normal, rel});
            } else {
                ++i;
                ++j;
            }
        }
        std::swap(previous, current);
    }

    bool StillLive(Collider* c, uint64_t id) const {
        auto it = colliderIndex.find(c);
        return it != colliderIndex.end() && it->second->id == id;
    }

    template <class Fn>
    void DeliverTo(Collider& self, Fn&& call) {
        GameObject& own = self.gameObject();
        Rigidbody* body = self.attachedRigidbody();
        GameObject* extra = body && &body->gameObject() != &own ? &body->gameObject() : nullptr;
        for (GameObject* target : {&own, extra}) {
            if (!target)
                continue;
            receivers.clear();
            for (auto& comp : target->components())
                receivers.push_back(comp.get());
            for (Component* comp : receivers) {
                if (comp->isActiveAndEnabled())
                    call(*comp);
            }
        }
    }

    void Deliver() {
        if (events.empty())
            return;
        // Callbacks may step nothing, but they may add, remove and re-layer
        // colliders; the event list is ours, so that is safe.
        std::vector<Event> batch;
        batch.swap(events);
        for (const Event& e : batch) {
            if (!StillLive(e.a, e.idA) || !StillLive(e.b, e.idB))
                continue;
            switch (e.kind) {
                case EventKind::TRIGGER_ENTER:
                    DeliverTo(*e.a, [&](Component& c) { c.OnTriggerEnter(*e.b); });
                    if (StillLive(e.a, e.idA) && StillLive(e.b, e.idB)) {
                        DeliverTo(*e.b, [&](Component& c) { c.OnTriggerEnter(*e.a); });
                    }
                    break;
                case EventKind::TRIGGER_EXIT:
                    DeliverTo(*e.a, [&](Component& c) { c.OnTriggerExit(*e.b); });
                    if (StillLive(e.a, e.idA) && StillLive(e.b, e.idB)) {
                        DeliverTo(*e.b, [&](Component& c) { c.OnTriggerExit(*e.a); });
                    }
                    break;
                case EventKind::COLLISION_ENTER: {
                    Collision forA;
                    forA.collider = e.b;
                    forA.contactPoint = e.point;
                    forA.normal = e.normal;
                    forA.relativeVelocity = e.relativeVelocity;
                    DeliverTo(*e.a, [&](Component& c) { c.OnCollisionEnter(forA); });
                    if (StillLive(e.a, e.idA) && StillLive(e.b, e.idB)) {
                        Collision forB;
                        forB.collider = e.a;
                        forB.contactPoint = e.point;
                        forB.normal = -e.normal;
                        forB.relativeVelocity = -e.relativeVelocity;
                        DeliverTo(*e.b, [&](Component& c) { c.OnCollisionEnter(forB); });
                    }
                    break;
                }
            }
        }
        batch.clear();
        if (events.empty())
            events.swap(batch);
    }

    void Step() {
        Sync();
        ApplyForces();
        MoveRidingTriggers();
        for (auto& b : bodies)
            b->preVelocity = ToGlm(b->body->getLinearVelocity());
        float dt = Time::fixedDeltaTime;
        if (dt > 0.0f)
            world.stepSimulation(dt, 0);
        ++steps;
        WriteBack();
        GatherPairs();
        DiffPairs();
        Deliver();
    }

    void ForgetPairsOf(uint64_t id) {
        std::erase_if(previous, [id](const Pair& p) { return p.a == id || p.b == id; });
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>(*this)) {}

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
    b.body->setUserPointer(static_cast<PhysicsObjectOwner*>(&b));
    rb.comLocal_ = glm::vec3(0.0f);
    rb.comRotation_ = glm::quat(1, 0, 0, 0);
    rb.world_ = this;
    rb.body_ = b.body.get();
    rb.pending_ = {};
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
        c->attached = nullptr;
        c->built = false;
        riders.push_back(c.get());
    }
    b->body.reset();
    b->compound.reset();
    for (auto* c : riders)
        c->shape.reset();
    rb.world_ = nullptr;
    rb.body_ = nullptr;
    im.bodyIndex.erase(it);
    std::erase_if(im.bodies, [b](const auto& p) { return p.get() == b; });
    im.structureDirty = true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    auto& im = *impl_;
    if (im.colliderIndex.count(&collider))
        return;
    auto state = std::make_unique<PhysicsColliderState>();
    state->collider = &collider;
    state->id = ++im.nextColliderId;
    state->layer = collider.gameObject().layer();
    state->mask = LayerMask(state->layer);
    state->key = collider.ShapeKey();
    collider.world_ = this;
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
        auto& list = c->key.isTrigger ? c->attached->triggers : c->attached->solids;
        std::erase(list, c);
        c->attached->needsShape = true;
    }
    im.ForgetPairsOf(c->id);
    collider.world_ = nullptr;
    im.colliderIndex.erase(it);
    std::erase_if(im.colliders, [c](const auto& p) { return p.get() == c; });
    im.structureDirty = true;
}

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
