// SPDX-License-Identifier: MIT
// The particle signal of an electromagnet's model: one signal effect and two
// sparks that play while its magnets are on.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class ParticleSystem;
}

namespace game {

class MagnetBar : public zv::Component {
public:
    static constexpr size_t ELECTRIC_COUNT = 2;

    zv::Ref<zv::ParticleSystem> signal;
    // Made with two empty slots for authoring to fill.
    std::vector<zv::Ref<zv::ParticleSystem>> electricMagnet =
        std::vector<zv::Ref<zv::ParticleSystem>>(ELECTRIC_COUNT);

    // On: plays the three effects with their children. Off: stops their
    // emission; particles already out live out their time.
    void SetSignal(bool isActive);
};

}  // namespace game
