// SPDX-License-Identifier: MIT
#include "engine/ui/Sprite.h"

#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Checks the sprite's texture path and registers its data fields; an empty path fails before the
// resource check is reached.
bool Sprite::HasValidTexture() const {
    return !texture.empty() && Resources::IsValidPath(texture);
}

ZV_REGISTER_TYPE(Sprite) {
    type.Field("texture", &Sprite::texture).Field("rect", &Sprite::rect).Field("border", &Sprite::border);
}

}  // namespace zv
