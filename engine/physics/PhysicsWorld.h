// SPDX-License-Identifier: MIT
// The scene's Bullet world (a SceneSystem: scene.GetSystem<PhysicsWorld>()).
// FixedStep, after every FixedUpdate, brings Bullet up to date with the
// scene (bodies, compound shapes, layers, transforms moved by code, pending
// forces), steps it by exactly Time::fixedDeltaTime, writes poses back into
// the transforms and then delivers trigger and collision callbacks. Nothing
// in the scene is touched during Bullet's own step, so callbacks may create,
// destroy, disable and re-layer objects freely.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ray.h"
#include "engine/core/SceneSystem.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace zv {

class Collider;
class Rigidbody;
struct PhysicsWorldImpl;

class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    int Order() const override { return -100; }
    void FixedStep() override;

    // Applies scene changes to Bullet without stepping (queries do this themselves).
    void Sync();
    // Brings one body up to date with its transform (its pose getters do this).
    void SyncBody(Rigidbody& body);

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask);

    const PhysicsSettings& settings() const;
    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);

    btDiscreteDynamicsWorld& bulletWorld();
    int64_t stepCount() const;

    // Called by the components from OnEnable/OnDisable.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);

private:
    std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace zv
