// SPDX-License-Identifier: MIT
// The reward screen's gift box: its opening animation ("OpenBox") switches
// the box's particle effect on and, once the box is open, starts the coins
// coming out (UIReward::PlayCoinAnim). The effect is off whenever the box
// is shown again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class BoxParticle : public zv::Component {
public:
    // May be absent.
    zv::Ref<zv::GameObject> particleEffect;

    void OnEnable() override;
    void OnActive();
    void CallCoins();
};

}  // namespace game
