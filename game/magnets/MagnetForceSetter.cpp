// SPDX-License-Identifier: MIT
#include "game/magnets/MagnetForceSetter.h"

#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"

namespace game {

// Gathers the child magnets once in Start, then copies MagnetForce into each live one every frame;
// a magnet added under the object later is not reached until Start runs again.
void MagnetForceSetter::Start() {
    m_magnets.clear();
    for (Magnet* magnet : gameObject().GetComponentsInChildren<Magnet>())
        m_magnets.emplace_back(magnet);
}

void MagnetForceSetter::Update() {
    for (auto& magnet : m_magnets) {
        if (magnet)
            magnet->MagnetForce = MagnetForce;
    }
}

ZV_REGISTER_TYPE(MagnetForceSetter) {
    type.Field("MagnetForce", &MagnetForceSetter::MagnetForce);
}

}  // namespace game
