// SPDX-License-Identifier: MIT
#include "game/play/OwnerLayers.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/magnets/Magnet.h"

namespace game {

// Sets one layer on an owner's top object and its collider objects, leaving children without
// colliders alone; a negative layer, such as Portal's initial -1, changes nothing.
void MoveOwnerToLayer(zv::GameObject& top, int layer) {
    if (layer < 0)
        return;
    top.SetLayer(layer);
    for (zv::Collider* c : top.GetComponentsInChildren<zv::Collider>(true))
        c->gameObject().SetLayer(layer);
}

Magnet* FirstMagnetOf(zv::GameObject& top) {
    return top.GetComponentInChildren<Magnet>();
}

}  // namespace game
