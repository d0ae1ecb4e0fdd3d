// SPDX-License-Identifier: MIT
#include "game/play/AutoDestroy.h"

#include "engine/core/Scene.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

// Asks the engine to destroy the object this component sits on, and registers that operation by
// name.
void AutoDestroy::DestroySelf() {
    zv::Destroy(&gameObject());
}

ZV_REGISTER_TYPE(AutoDestroy) {
    type.Operation("DestroySelf", &AutoDestroy::DestroySelf);
}

}  // namespace game
