// SPDX-License-Identifier: MIT
#include "engine/physics/PhysicsSettings.h"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace zv {

namespace {
// The ranges of the settings. Gravity within a hundred g on each axis; the
// sleep thresholds up to 10 m/s (or rad/s), past which nothing stays awake.
constexpr double MAX_GRAVITY = 1000.0;
constexpr int64_t MIN_SOLVER_ITERATIONS = 1;
constexpr int64_t MAX_SOLVER_ITERATIONS = 255;
constexpr double MAX_SLEEP_VELOCITY = 10.0;

// A finite number within [low, high], read as a double so nothing is
// converted out of range first.
bool NumberIn(const nlohmann::json& v, double low, double high, double& out) {
    if (!v.is_number())
        return false;
    double d = v.get<double>();
    if (!std::isfinite(d) || d < low || d > high)
        return false;
    out = d;
    return true;
}
}  // namespace

PhysicsSettings PhysicsSettings::Load(const std::string& file) {
    PhysicsSettings s;
    std::string error;
    bool absent = false;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error, MAX_SETTINGS_FILE_BYTES, &absent);
    if (absent)
        return s;
    if (!parsed || !parsed->is_object()) {
        Log::Error("Physics: ", file, " is not valid JSON (", parsed ? "not an object" : error,
                   "); using default physics settings");
        return s;
    }
    const nlohmann::json& doc = *parsed;
    if (doc.contains("gravity")) {
        const auto& g = doc["gravity"];
        double x = 0, y = 0, z = 0;
        if (g.is_array() && g.size() == 3 && NumberIn(g[0], -MAX_GRAVITY, MAX_GRAVITY, x) &&
            NumberIn(g[1], -MAX_GRAVITY, MAX_GRAVITY, y) && NumberIn(g[2], -MAX_GRAVITY, MAX_GRAVITY, z)) {
            s.gravity = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        } else {
            Log::Error("Physics: ", file, " \"gravity\" ", g.dump(), " must be [x, y, z], each within [",
                       -MAX_GRAVITY, ", ", MAX_GRAVITY, "]; keeping [0, ", s.gravity.y, ", 0]");
        }
    }
    if (doc.contains("solverIterations")) {
        const auto& v = doc["solverIterations"];
        bool ok = v.is_number_integer() &&
                  (v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(MAX_SOLVER_ITERATIONS)
                                          : v.get<int64_t>() <= MAX_SOLVER_ITERATIONS) &&
                  v.get<int64_t>() >= MIN_SOLVER_ITERATIONS;
        if (ok) {
            s.solverIterations = static_cast<int>(v.get<int64_t>());
        } else {
            Log::Error("Physics: ", file, " \"solverIterations\" ", v.dump(), " must be a whole number in [",
                       MIN_SOLVER_ITERATIONS, ", ", MAX_SOLVER_ITERATIONS, "]; keeping ", s.solverIterations);
        }
    }
    if (doc.contains("twoFrictionDirections")) {
        if (doc["twoFrictionDirections"].is_boolean()) {
            s.twoFrictionDirections = doc["twoFrictionDirections"].get<bool>();
        } else {
            Log::Error("Physics: ", file, " \"twoFrictionDirections\" must be true or false");
        }
    }
    auto readThreshold = [&](const char* name, float& out) {
        if (!doc.contains(name))
            return;
        double value = 0;
        if (NumberIn(doc[name], 0.0, MAX_SLEEP_VELOCITY, value)) {
            out = static_cast<float>(value);
        } else {
            Log::Error("Physics: ", file, " \"", name, "\" ", doc[name].dump(), " must be a number in [0, ",
                       MAX_SLEEP_VELOCITY, "]; keeping ", out);
        }
    };
    readThreshold("sleepLinearVelocity", s.sleepLinearVelocity);
    readThreshold("sleepAngularVelocity", s.sleepAngularVelocity);
    return s;
}

}  // namespace zv
