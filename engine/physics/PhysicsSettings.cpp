// SPDX-License-Identifier: MIT
#include "engine/physics/PhysicsSettings.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace zv {

PhysicsSettings PhysicsSettings::Load(const std::string& file) {
    PhysicsSettings s;
    if (!std::ifstream(file))
        return s;
    std::string error;
    std::optional<nlohmann::json> parsed = ParseJsonFile(file, error);
    if (!parsed || !parsed->is_object()) {
        Log::Error("Physics: ", file, " is not valid JSON (", parsed ? "not an object" : error,
                   "); using default physics settings");
        return s;
    }
    const nlohmann::json& doc = *parsed;
    if (doc.contains("gravity")) {
        const auto& g = doc["gravity"];
        if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number()) {
            s.gravity = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
        } else {
            Log::Error("Physics: ", file, " \"gravity\" must be [x, y, z]; keeping ", s.gravity.y);
        }
    }
    if (doc.contains("solverIterations")) {
        const auto& v = doc["solverIterations"];
        if (v.is_number_integer() && v.get<int>() >= 1 && v.get<int>() <= 255) {
            s.solverIterations = v.get<int>();
        } else {
            Log::Error("Physics: ", file, " \"solverIterations\" must be an integer from 1 to 255");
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
        if (doc[name].is_number() && doc[name].get<float>() >= 0.0f) {
            out = doc[name].get<float>();
        } else {
            Log::Error("Physics: ", file, " \"", name, "\" must be a number >= 0");
        }
    };
    readThreshold("sleepLinearVelocity", s.sleepLinearVelocity);
    readThreshold("sleepAngularVelocity", s.sleepAngularVelocity);
    return s;
}

}  // namespace zv
