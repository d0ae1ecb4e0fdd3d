// SPDX-License-Identifier: MIT
#include "game/magnets/ElectroMagnet.h"

#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"

namespace game {

// Start gathers the magnets of this object and its descendants, then has OnValidate push
// MagnetForce into them, so a later strength change reaches them only through another OnValidate
// call.
void ElectroMagnet::Start() {
    // A second Start must not list a magnet twice.
    m_magnets.clear();
    for (Magnet* magnet : gameObject().GetComponentsInChildren<Magnet>())
        m_magnets.emplace_back(magnet);
    OnValidate();
}

void ElectroMagnet::OnValidate() {
    for (auto& magnet : m_magnets) {
        if (magnet)
            magnet->MagnetForce = MagnetForce;
    }
}

ZV_REGISTER_TYPE(ElectroMagnet) {
    type.Field("MagnetForce", &ElectroMagnet::MagnetForce)
        .Operation("OnValidate", &ElectroMagnet::OnValidate);
}

}  // namespace game
