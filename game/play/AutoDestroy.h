// SPDX-License-Identifier: MIT
// Removes its object when an effect's animation is over: the animation's
// last event calls DestroySelf.
#pragma once

#include "engine/core/Component.h"

namespace game {

class AutoDestroy : public zv::Component {
public:
    void DestroySelf();
};

}  // namespace game
