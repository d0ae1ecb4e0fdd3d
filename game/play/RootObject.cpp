// SPDX-License-Identifier: MIT
#include "game/play/RootObject.h"

#include "engine/resources/TypeRegistry.h"

namespace game {

// Registers the owner's top object and finish flag as fields under these names.
ZV_REGISTER_TYPE(RootObject) {
    type.Field("rootObject", &RootObject::rootObject).Field("isFinish", &RootObject::isFinish);
}

}  // namespace game
