// SPDX-License-Identifier: MIT
// The touch target of an electromagnet: owns the magnets on its object and
// its active descendants and gives them all its strength when it starts.
// The game manager flips each of its magnets on a touch.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Magnet;

class ElectroMagnet : public zv::Component {
public:
    float MagnetForce = 0.0f;
    std::vector<zv::Ref<Magnet>> m_magnets;

    void Start() override;
    // Copies MagnetForce into the already collected magnets; tools call it
    // after editing the strength, so the magnets show it before play.
    void OnValidate();
};

}  // namespace game
