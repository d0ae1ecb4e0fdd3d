// SPDX-License-Identifier: MIT
// The finish zone (a trigger): characters score here, once each, and the
// last one wins the level; a bomb reaching it loses the level.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Finish : public zv::Component {
public:
    // Effects show this far above the zone.
    static constexpr float EFFECT_HEIGHT = 5.0f;

    void OnTriggerEnter(zv::Collider& other) override;
};

}  // namespace game
