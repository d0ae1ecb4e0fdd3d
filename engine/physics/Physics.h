// SPDX-License-Identifier: MIT
// Queries on the active scene's physics world. Queries see triggers too and
// filter only by the ray's own layer mask (not by the layer matrix).
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace zv {

class Collider;

class Physics {
public:
    static constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    // Nearest hit within maxDistance on the layers in layerMask.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                        uint32_t layerMask = ALL_LAYERS);
    static bool Raycast(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                        uint32_t layerMask = ALL_LAYERS);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                                              uint32_t layerMask = ALL_LAYERS);
    // Colliders touching or inside the sphere, in creation order.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                uint32_t layerMask = ALL_LAYERS);

    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
};

}  // namespace zv
