// SPDX-License-Identifier: MIT
#include "engine/physics/Physics.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace zv {

namespace {
PhysicsWorld* ActiveWorld() {
    Scene* scene = Scene::Active();
    return scene ? &scene->GetSystem<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    return world && world->Raycast(ray, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    return world ? world->RaycastAll(ray, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask) {
    PhysicsWorld* world = ActiveWorld();
    return world ? world->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

glm::vec3 Physics::gravity() {
    PhysicsWorld* world = ActiveWorld();
    return world ? world->gravity() : PhysicsSettings{}.gravity;
}

void Physics::SetGravity(const glm::vec3& g) {
    if (PhysicsWorld* world = ActiveWorld())
        world->SetGravity(g);
}

}  // namespace zv
