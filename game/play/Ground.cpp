// SPDX-License-Identifier: MIT
#include "game/play/Ground.h"

#include "engine/resources/TypeRegistry.h"

namespace game {

// Switches a ground piece's collider on or off, doing nothing when no collider is set, and
// registers the component's fields and this switch by name.
void Ground::ActiveInactiveCollider(bool value) {
    if (meshCollider)
        meshCollider->SetEnabled(value);
}

ZV_REGISTER_TYPE(Ground) {
    // These names stand for the enum's values, which start at 1, so zero has no name.
    zv::TypeRegistry::Get().RegisterEnum<GROUND>({{"One", GROUND::One},
                                                  {"Two", GROUND::Two},
                                                  {"Three", GROUND::Three},
                                                  {"Four", GROUND::Four},
                                                  {"Five", GROUND::Five}});
    type.Field("currGround", &Ground::currGround)
        .Field("meshCollider", &Ground::meshCollider)
        .Operation("ActiveInactiveCollider", &Ground::ActiveInactiveCollider);
}

}  // namespace game
