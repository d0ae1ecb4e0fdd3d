// SPDX-License-Identifier: MIT
#include "game/magnets/MagnetBar.h"

#include "engine/render/ParticleSystem.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

// Plays or stops the signal effect and up to two sparks through one shared lambda, which passes
// over empty references.
void MagnetBar::SetSignal(bool isActive) {
    auto apply = [isActive](const zv::Ref<zv::ParticleSystem>& effect) {
        if (!effect)
            return;
        if (isActive) {
            effect->Play(true);
        } else {
            effect->Stop(true);
        }
    };
    apply(signal);
    // Bounded both ways: the list may be shorter than two, and entries past the second are
    // ignored.
    for (size_t i = 0; i < ELECTRIC_COUNT && i < electricMagnet.size(); ++i)
        apply(electricMagnet[i]);
}

ZV_REGISTER_TYPE(MagnetBar) {
    type.Field("signal", &MagnetBar::signal).Field("electricMagnet", &MagnetBar::electricMagnet);
}

}  // namespace game
