// SPDX-License-Identifier: MIT
#include "game/play/BodyTag.h"

#include "engine/resources/TypeRegistry.h"

namespace game {

// Switches the tagged collider on or off, doing nothing when none is set, and registers the fields
// and operation by name.
void BodyTag::SetCollider(bool active) {
    if (boxCollider)
        boxCollider->SetEnabled(active);
}

ZV_REGISTER_TYPE(BodyTag) {
    type.Field("boxCollider", &BodyTag::boxCollider)
        .Field("ro", &BodyTag::ro)
        .Field("parent", &BodyTag::parent)
        .Operation("SetCollider", &BodyTag::SetCollider);
}

}  // namespace game
