// SPDX-License-Identifier: MIT
#include "game/play/Feedback.h"

#include "game/data/ResourceManager.h"
#include "game/data/VibrateController.h"
#include "game/play/GameManager.h"

namespace game {

// Looks up the responsible singleton on each call and keeps no pointer to it, so callers need
// neither setup nor null checks of their own. Vibration depends on two things: the game manager
// and the service it refers to.
void Vibrate(int milliseconds) {
    GameManager* gm = GameManager::Instance();
    if (gm && gm->vibration)
        gm->vibration->Vib(milliseconds);
}

void PlaySound(SFX sfx) {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlaySFX(sfx);
}

void SpawnEffect(const std::string& name, const glm::vec3& position) {
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->StartParticle(name, position);
}

}  // namespace game
