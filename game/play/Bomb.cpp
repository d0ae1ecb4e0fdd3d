// SPDX-License-Identifier: MIT
#include "game/play/Bomb.h"

#include "engine/resources/TypeRegistry.h"

namespace game {

ZV_REGISTER_TYPE(Bomb) {
    type.Field("ro", &Bomb::ro);
}

}  // namespace game
