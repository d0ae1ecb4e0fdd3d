// SPDX-License-Identifier: MIT
// Marker on the ground pieces of a stage, with the piece's collider.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace game {

enum class GROUND : int32_t { One = 1, Two = 2, Three = 3, Four = 4, Five = 5 };

class Ground : public zv::Component {
public:
    GROUND currGround = GROUND::One;
    zv::Ref<zv::Collider> meshCollider;

    void ActiveInactiveCollider(bool value);
};

}  // namespace game
