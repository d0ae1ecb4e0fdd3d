// SPDX-License-Identifier: MIT
// The root of a UI tree. Its rectangle is the whole screen; widgets under it
// are laid out in reference units (1080 x 1920 portrait) and scaled to fit
// the window: one reference unit is scaleFactor() pixels, the smaller of the
// two axis ratios, so the whole reference area is always visible.
//
// Canvases draw in sortingOrder (then scene order); inside a canvas, later
// siblings draw on top of earlier ones.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace zv {

class Graphic;

class Canvas : public Component {
public:
    static constexpr float REFERENCE_WIDTH = 1080.0f;
    static constexpr float REFERENCE_HEIGHT = 1920.0f;

    glm::vec2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    int sortingOrder = 0;

    // Pixels per reference unit for the current Screen size.
    float scaleFactor() const;
    // The canvas in reference units (the screen divided by scaleFactor()).
    glm::vec2 size() const;
    // The screen in pixels, origin bottom-left.
    Rect pixelRect() const;

    // Active graphics of this canvas in draw order (first drawn first).
    void CollectGraphics(std::vector<Graphic*>& out) const;

    void Awake() override;
};

}  // namespace zv
