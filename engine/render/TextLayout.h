// SPDX-License-Identifier: MIT
// Places a label's glyphs in its box: each line shaped (Font::Shape), the
// block aligned in the box, and the whole made smaller, never larger, until
// its widest line and its lines' height fit the box.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Rect.h"

namespace zv {

class Font;

struct TextQuad {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
};

struct TextLayout {
    std::vector<TextQuad> quads;
    // Box units per baked pixel: fontSize / BAKE_HEIGHT times the fit.
    float scale = 0.0f;
    // 1 when the text fits at its size, less when it was shrunk.
    float fit = 1.0f;
    // The pen's extent: from the first line's left to the widest line's
    // right, from the top line's ascent to the bottom line's descent.
    Rect block;
};

// `horizontal` 0 left, 0.5 centre, 1 right; `vertical` 0 bottom, 1 top.
TextLayout LayOutText(Font& font, const std::vector<std::string>& lines, float fontSize, float lineSpacing,
                      const Rect& box, float horizontal, float vertical);

}  // namespace zv
