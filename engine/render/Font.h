// SPDX-License-Identifier: MIT
// A TrueType font baked once into a glyph atlas (stb_truetype) at a fixed
// pixel height; text of any size scales those glyphs. Covers Latin-1;
// characters outside it draw as '?'.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace zv {

class Texture;

struct GlyphQuad {
    // Relative to the pen on the baseline, in baked pixels, y up.
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    float advance = 0.0f;
};

class Font {
public:
    static constexpr float BAKE_HEIGHT = 64.0f;

    // The font for a Text's `font` field: a resource path of a .ttf under
    // the resource root, or empty for DejaVu Sans ("bold" picks DejaVu Sans
    // Bold). Falls back to the default font (logged once) when the file is
    // missing or unreadable; nullptr only when no font at all can be read.
    static std::shared_ptr<Font> Get(const std::string& name);
    static std::shared_ptr<Font> FromFile(const std::string& file);

    const GlyphQuad& Glyph(uint32_t codepoint) const;
    float Kerning(uint32_t a, uint32_t b) const;
    // Baked pixels from the baseline up to the top of tall letters and down
    // to the lowest descender (negative), and from one baseline to the next.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineHeight() const { return lineHeight_; }
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // A texture coordinate inside a fully opaque white part of the atlas.
    bool hasSolid() const { return hasSolid_; }
    glm::vec2 solidUv() const { return solidUv_; }
    // Width of one line in baked pixels.
    float MeasureLine(const std::u32string& line) const;

    static std::u32string DecodeUtf8(const std::string& text);

private:
    std::vector<unsigned char> file_;
    std::vector<unsigned char> info_;
    std::map<uint32_t, GlyphQuad> glyphs_;
    std::shared_ptr<Texture> atlas_;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
    float lineHeight_ = 0.0f;
    float scale_ = 1.0f;
    glm::vec2 solidUv_{0.0f};
    bool hasSolid_ = false;
};

}  // namespace zv
