// SPDX-License-Identifier: MIT
// A text label: a string (with '\n' line breaks), a font by resource path
// (empty: the default font), a size in reference units, colour and
// alignment inside its rectangle. Labels do not take presses by default.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace zv {

enum class TextAnchor {
    UPPER_LEFT,
    UPPER_CENTER,
    UPPER_RIGHT,
    MIDDLE_LEFT,
    MIDDLE_CENTER,
    MIDDLE_RIGHT,
    LOWER_LEFT,
    LOWER_CENTER,
    LOWER_RIGHT
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    std::string font;
    float fontSize = 40.0f;
    // Multiplier of the font's line height.
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::MIDDLE_CENTER;

    // The string split at its line breaks.
    std::vector<std::string> Lines() const;
    // 0 left, 0.5 centre, 1 right; and 0 bottom, 0.5 middle, 1 top.
    float horizontalAlign() const;
    float verticalAlign() const;
};

}  // namespace zv
