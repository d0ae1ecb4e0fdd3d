// SPDX-License-Identifier: MIT
#include "game/magnets/PullShow.h"

#include "engine/render/ParticleSystem.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/StageMagnets.h"

namespace game {

// Compares the wanted state with the last one applied, so Play and Stop are called only on a
// change. While effect is unset showing_ stays as it was, so an effect assigned later still
// starts.
void PullShow::Update() {
    const StageMagnets* stage = StageMagnets::Of(gameObject().scene());
    bool pulled = magnet && magnet->isMagnetActive && stage && stage->AnySouthOn();
    if (pulled == showing_ || !effect)
        return;
    showing_ = pulled;
    if (pulled)
        effect->Play();
    else
        effect->Stop();
}

ZV_REGISTER_TYPE(PullShow) {
    type.Field("magnet", &PullShow::magnet).Field("effect", &PullShow::effect);
}

}  // namespace game
