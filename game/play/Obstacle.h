// SPDX-License-Identifier: MIT
// A solid obstacle: a character hitting it gets a sound, a vibration and an
// effect, every time.
#pragma once

#include "engine/core/Component.h"

namespace game {

class Obstacle : public zv::Component {
public:
    void OnCollisionEnter(zv::Collision& collision) override;
};

}  // namespace game
