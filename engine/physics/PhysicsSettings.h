// SPDX-License-Identifier: MIT
// World settings read from assets/Settings/Physics.json (the fixed step
// itself is Time::fixedDeltaTime, from Time.json).
#pragma once

#include <string>

#include <glm/glm.hpp>

namespace zv {

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    int solverIterations = 10;
    // With one friction direction a body pushed against a wall creeps along it.
    bool twoFrictionDirections = true;
    // A body slower than these (m/s, rad/s) for two seconds falls asleep.
    float sleepLinearVelocity = 0.1f;
    float sleepAngularVelocity = 0.1f;

    // Defaults where the file is missing; a malformed file or value is
    // logged and that value keeps its default.
    static PhysicsSettings Load(const std::string& file);
};

}  // namespace zv
