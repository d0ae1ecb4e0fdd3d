// SPDX-License-Identifier: MIT
#include "engine/render/TextLayout.h"

#include <algorithm>

#include "engine/render/Font.h"

namespace zv {

// Shapes and measures the lines in baked pixels first, so the shrink factor is known before a
// glyph is placed. A second walk then moves a pen along each baseline, top line first, and turns
// visible glyphs into quads in the box's own units. Y grows upward here, so baselines step down.
TextLayout LayOutText(Font& font, const std::vector<std::string>& lines, float fontSize, float lineSpacing,
                      const Rect& box, float horizontal, float vertical) {
    TextLayout out;
    if (lines.empty() || fontSize <= 0.0f)
        return out;
    std::vector<ShapedLine> shaped;
    float widest = 0.0f;
    for (const std::string& line : lines) {
        shaped.push_back(font.Shape(line));
        widest = std::max(widest, shaped.back().width);
    }
    float scale = fontSize / Font::BAKE_HEIGHT;
    // n lines have n - 1 baseline steps plus one ascent-to-descent span. With line height 40,
    // ascent 30, descent -10, spacing 1 and three lines, s = 0.5 gives 40 + 20 = 60.
    auto blockHeight = [&](float s) {
        return font.lineHeight() * s * lineSpacing * static_cast<float>(lines.size() - 1) +
               (font.ascent() - font.descent()) * s;
    };
    float width = widest * scale;
    float height = blockHeight(scale);
    // The tighter side decides; the ratios are not multiplied. Text of 200 by 75 in a box of 100
    // by 50 gives 0.5 and 0.67, so fit is 0.5.
    if (width > box.width() && width > 0.0f)
        out.fit = std::min(out.fit, std::max(box.width(), 0.0f) / width);
    if (height > box.height() && height > 0.0f)
        out.fit = std::min(out.fit, std::max(box.height(), 0.0f) / height);
    scale *= out.fit;
    out.scale = scale;
    height = blockHeight(scale);
    float lineStep = font.lineHeight() * scale * lineSpacing;
    float blockTop = box.min.y + height + (box.height() - height) * vertical;
    float baseline = blockTop - font.ascent() * scale;
    // The x range starts inside out so that the lines below set it.
    out.block.min = {box.max.x, blockTop - height};
    out.block.max = {box.min.x, blockTop};
    for (const ShapedLine& line : shaped) {
        float lineWidth = line.width * scale;
        float pen = box.min.x + (box.width() - lineWidth) * horizontal;
        out.block.min.x = std::min(out.block.min.x, pen);
        out.block.max.x = std::max(out.block.max.x, pen + lineWidth);
        for (const ShapedGlyph& sg : line.glyphs) {
            GlyphQuad g = font.Glyph(sg.glyph);
            if (g.visible) {
                glm::vec2 origin = glm::vec2(pen, baseline) + sg.offset * scale;
                out.quads.push_back({origin + g.min * scale, origin + g.max * scale, g.uvMin, g.uvMax});
            }
            // Invisible glyphs still move the pen.
            pen += sg.advance * scale;
        }
        baseline -= lineStep;
    }
    return out;
}

}  // namespace zv
