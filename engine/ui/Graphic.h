// SPDX-License-Identifier: MIT
// Base of the UI widgets that draw (Image, Text): a colour, whether presses
// can land on it, and the tint a Button lays over it. The renderer draws
// drawColor(), the colour times the tint.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace zv {

class RectTransform;

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    // Presses stop at the topmost raycast target under them.
    bool raycastTarget = true;
    // Set by a Button's pressed/disabled state; white when untinted.
    glm::vec4 tint{1.0f};

    glm::vec4 drawColor() const { return color * tint; }
    void SetAlpha(float alpha) { color.w = alpha; }
    // The RectTransform on the same object (nullptr if there is none).
    RectTransform* rectTransform() const;
};

}  // namespace zv
