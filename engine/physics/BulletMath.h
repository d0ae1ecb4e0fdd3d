// SPDX-License-Identifier: MIT
// Conversions between glm and Bullet, and the small helpers the physics
// world's files share (change stamps, layer bits, drag as Bullet damping).
// Internal to engine/physics.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Transform.h"

namespace zv {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform MakeTransform(const glm::vec3& p, const glm::quat& r) {
    return btTransform(ToBt(r), ToBt(p));
}

// Every local change from `t` up to (not including) `stop` adds to this sum,
// so any move, rotation, rescale or reparenting along the chain changes it.
inline uint64_t ChainStamp(const Transform* t, const Transform* stop = nullptr) {
    uint64_t sum = 0;
    for (; t && t != stop; t = t->parent())
        sum += t->changeCount() + 1;
    return sum;
}

inline int LayerBit(int layer) {
    return static_cast<int>(1u << static_cast<unsigned>(layer));
}
inline int LayerMask(int layer) {
    return static_cast<int>(Layers::CollisionMask(layer));
}

// Bit for bit on purpose: a pose that differs in any stored float (the
// unused fourth lanes included) is only synced once more.
inline bool SameTransform(const btTransform& a, const btTransform& b) {
    return std::memcmp(&a, &b, sizeof(btTransform)) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Velocity loss per step as the drag fields mean it (v *= 1 / (1 + drag dt)),
// turned into Bullet's per-second damping factor.
inline float DampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f)
        return 0.0f;
    float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

inline constexpr float MIN_MASS = 1e-4f;
inline constexpr float RAY_MAX_LENGTH = 1e6f;

}  // namespace zv
