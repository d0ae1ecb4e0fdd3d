// SPDX-License-Identifier: MIT
// A UI rectangle showing a texture made at run time rather than a sprite
// loaded by path: the video panel player's frames. Draws nothing while it
// has no texture, so whatever lies beneath (a poster) shows through.
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace zv {

class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    // Fit the texture inside the rectangle, keeping its shape.
    bool preserveAspect = true;
};

}  // namespace zv
