// SPDX-License-Identifier: MIT
// The rectangle of a UI object, placed inside its parent's rectangle.
// Anchors are fractions of the parent rect (min and max corner); the pivot is
// the fraction of this rect that anchoredPosition places. Size is
// parent size * (anchorMax - anchorMin) + sizeDelta, so with equal anchors
// sizeDelta is the size itself. Units are canvas reference units.
//
// The object's Transform carries the same placement: localPosition.xy is the
// pivot relative to the parent's pivot, so a tween of localPosition moves the
// widget, and anchoredPosition follows it. Scale and rotation about z from
// the Transform apply around the pivot, through the whole chain.
//
// The parent rectangle is the nearest ancestor with a RectTransform; a
// Canvas object's own rectangle is the whole screen.
#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"

namespace zv {

class Canvas;

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // This rectangle in its own units, relative to its pivot.
    Rect rect();
    // On screen in pixels, origin bottom-left: the bounds of the four corners.
    Rect GetWorldRect();
    // Corners on screen in pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec2, 4> GetWorldCorners();
    // Whether a pixel position lies inside this rectangle (rotation included).
    bool ContainsScreenPoint(glm::vec2 pixel);

    // Pixel-space placement of this object's local space (its pivot at the
    // origin, local units), as a 2D affine matrix.
    glm::mat3 LocalToScreen();

    // The canvas this widget belongs to, or nullptr.
    Canvas* canvas() const;

    // Writes anchoredPosition into the Transform (and takes a changed
    // localPosition back into anchoredPosition). Layout calls it; code that
    // sets anchoredPosition and then reads transform().localPosition() calls
    // it in between.
    void Sync();

private:
    struct Layout {
        glm::mat3 toScreen{1.0f};
        Rect local;
    };
    Layout ComputeLayout();

    glm::vec2 syncedAnchored_{0.0f};
    glm::vec2 syncedAnchorRef_{0.0f};
    uint64_t syncedChange_ = ~uint64_t{0};
};

}  // namespace zv
