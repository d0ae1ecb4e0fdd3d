// SPDX-License-Identifier: MIT
// A text label: a string (with '\n' line breaks), a font by resource path
// (empty: the default font), a size in reference units, colour and
// alignment inside its rectangle. Labels do not take presses by default.
// The string is English (as a template or the code writes it); it is shown
// in the player's language (Catalogue) when the catalogue has it, and drawn
// smaller when it does not fit the rectangle.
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

    // The string as shown: its translation, else itself.
    const std::string& shownText() const;
    // The shown string split at its line breaks.
    std::vector<std::string> Lines() const;
    // 0 left, 0.5 centre, 1 right; and 0 bottom, 0.5 middle, 1 top.
    float horizontalAlign() const;
    float verticalAlign() const;
};

}  // namespace zv
