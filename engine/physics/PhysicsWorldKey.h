// SPDX-License-Identifier: MIT
// Opens the few operations of Rigidbody and Collider that only the physics
// world calls (attaching them to it, handing it their forces, telling a body
// where its centre of mass is); no one else can make a key.
#pragma once

namespace zv {

class PhysicsWorld;
struct PhysicsWorldImpl;

class PhysicsWorldKey {
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    PhysicsWorldKey() = default;
};

}  // namespace zv
