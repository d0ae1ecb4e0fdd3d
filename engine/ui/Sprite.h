// SPDX-License-Identifier: MIT
// A sprite as a data asset: the texture it is cut from (a resource path),
// the part of that texture it uses and the borders a sliced image keeps
// unscaled. The renderer loads the texture; the UI only carries the data.
//
//   { "asset": "Sprite", "texture": "Textures/UI/Coin",
//     "rect": [0, 0, 128, 128], "border": [8, 8, 8, 8] }
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/resources/Asset.h"

namespace zv {

class Sprite : public Asset {
public:
    // Resource path of the texture, without extension.
    std::string texture;
    // x, y, width, height in texture pixels, origin bottom-left; a zero size
    // means the whole texture.
    glm::vec4 rect{0.0f};
    // Left, bottom, right, top in texture pixels.
    glm::vec4 border{0.0f};

    bool HasRect() const { return rect.z > 0.0f && rect.w > 0.0f; }
    // The texture path is a resource path that stays inside the resource root.
    bool HasValidTexture() const;
};

}  // namespace zv
