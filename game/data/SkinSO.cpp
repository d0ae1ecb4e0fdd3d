// SPDX-License-Identifier: MIT
#include "game/data/SkinSO.h"

#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Sprite.h"

namespace game {

// Registers the skin fields by name, so that a data asset's nested skinProperty object can fill
// them; the names must match the asset's keys.
ZV_REGISTER_TYPE(SkinProperty) {
    type.Field("id", &SkinProperty::id)
        .Field("skinObj", &SkinProperty::skinObj)
        .Field("price", &SkinProperty::price)
        .Field("icon", &SkinProperty::icon);
}

ZV_REGISTER_TYPE(SkinSO) {
    type.Field("skinProperty", &SkinSO::skinProperty);
}

}  // namespace game
