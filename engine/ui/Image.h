// SPDX-License-Identifier: MIT
// A coloured, optionally textured rectangle. A FILLED image shows only
// fillAmount (0..1) of itself: from the left/bottom edge (fillOrigin 0) or
// the right/top edge (1), or, for RADIAL360, a sector sweeping from the top
// (fillOrigin 0: top, 1: right, 2: bottom, 3: left).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace zv {

enum class ImageType { SIMPLE, SLICED, FILLED };
enum class FillMethod { HORIZONTAL, VERTICAL, RADIAL360 };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::SIMPLE;
    FillMethod fillMethod = FillMethod::HORIZONTAL;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    // fillAmount clamped to 0..1 (what a FILLED image shows).
    float clampedFill() const;
};

}  // namespace zv
