// SPDX-License-Identifier: MIT
#include "game/magnets/IronManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

// Turns a tick of SpawnFilings into a grid of filings: OnValidate clears the tick and calls Spawn,
// which asks GetTargetPoints for world positions in the SpawnPoint's frame and instantiates
// IronFiling at each under a new group object. Groups from earlier spawns stay, so a further spawn
// adds another set.
std::vector<glm::vec3> IronManager::GetTargetPoints(int count) const {
    std::vector<glm::vec3> points;
    if (count < 1 || !SpawnPoint)
        return points;
    // Rounds down to a square grid: a count of 10 gives n = 3 and 9 points.
    const int n = static_cast<int>(std::sqrt(static_cast<double>(count)));
    const zv::Transform& frame = SpawnPoint->transform();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            float x = Size.x / static_cast<float>(n) * static_cast<float>(i) - Size.x * 0.5f;
            float y = Size.y / static_cast<float>(n) * static_cast<float>(j) - Size.y * 0.5f;
            // A point is cut only when both axes lie inside. With Size 6 x 6, MinSize 4 x 4 and n
            // = 3 the coordinates are -3, -1 and 1, so four points go and five stay.
            if (std::abs(x) < MinSize.x * 0.5f && std::abs(y) < MinSize.y * 0.5f)
                continue;
            points.push_back(frame.TransformPoint({x, y, 0.0f}));
        }
    }
    return points;
}

void IronManager::Spawn() {
    if (!IronFiling) {
        zv::Log::Error("IronManager: \"", gameObject().name, "\" has no IronFiling template to spawn");
        return;
    }
    std::vector<glm::vec3> points = GetTargetPoints(TargetCount);
    zv::GameObject* group = gameObject().scene().CreateGameObject("Iron Filings", &transform());
    const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
    for (const glm::vec3& point : points)
        zv::Instantiate(*IronFiling, point, noRotation, &group->transform());
}

void IronManager::OnValidate() {
    if (!SpawnFilings)
        return;
    // Cleared first, and even without a SpawnPoint, so the next reported edit does not spawn
    // again.
    SpawnFilings = false;
    if (SpawnPoint)
        Spawn();
}

ZV_REGISTER_TYPE(IronManager) {
    type.Field("SpawnPoint", &IronManager::SpawnPoint)
        .Field("MinSize", &IronManager::MinSize)
        .Field("Size", &IronManager::Size)
        .Field("TargetCount", &IronManager::TargetCount)
        .Field("SpawnFilings", &IronManager::SpawnFilings)
        .Field("IronFiling", &IronManager::IronFiling)
        .Operation("OnValidate", &IronManager::OnValidate)
        .Operation("Spawn", &IronManager::Spawn);
}

}  // namespace game
