// SPDX-License-Identifier: MIT
// The small reactions the course's triggers share: a vibration through the
// game manager's service, a sound effect and a spawned particle effect. Each
// does nothing when its manager is missing (as during shutdown).
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "game/data/SoundManager.h"

namespace game {

void Vibrate(int milliseconds);
void PlaySound(SFX sfx);
void SpawnEffect(const std::string& name, const glm::vec3& position);

}  // namespace game
