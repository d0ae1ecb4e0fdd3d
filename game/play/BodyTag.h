// SPDX-License-Identifier: MIT
// On every collider object of a character or bomb: how the finish zone and
// the portal find the owner (`ro`) of a collider that touched them, and which
// object's renderers the portal restyles (`parent`).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "game/play/RootObject.h"

namespace game {

class BodyTag : public zv::Component {
public:
    zv::Ref<zv::Collider> boxCollider;
    zv::Ref<RootObject> ro;
    zv::Ref<zv::GameObject> parent;

    void SetCollider(bool active);
};

}  // namespace game
