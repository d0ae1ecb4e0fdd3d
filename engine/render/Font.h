// SPDX-License-Identifier: MIT
// A font face (FreeType) whose glyphs are rasterised into an atlas as text
// first needs them, at a fixed baked pixel height; text of any size scales
// those glyphs. Each line is shaped by HarfBuzz in runs of one script, so
// kerning, ligatures, combining marks and right-to-left scripts come out as
// the font intends. The default faces are found through fontconfig
// ("DejaVu Sans", bold for the "bold" font), with the DejaVu files as the
// fallback when fontconfig finds nothing (the browser build has no
// fontconfig and reads those files, packed with the page). Strings are
// UTF-8; bytes that are not UTF-8 draw as U+FFFD.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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
    // False for glyphs with no ink (a space).
    bool visible = false;
};

// One glyph of a shaped line: the font's glyph index, its offset from the
// pen and how far it moves the pen, in baked pixels.
struct ShapedGlyph {
    uint32_t glyph = 0;
    glm::vec2 offset{0.0f};
    float advance = 0.0f;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0.0f;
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
    // The file fontconfig picks for a family (bold or regular), or empty.
    static std::string Match(const std::string& family, bool bold);

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A line of UTF-8 text (no line breaks) shaped; kept for later frames.
    ShapedLine Shape(const std::string& line);
    // The glyph's quad, rasterised into the atlas on first use.
    GlyphQuad Glyph(uint32_t glyph);
    // Shapes each text (lines split at line breaks) and rasterises its
    // glyphs now, so that drawing those texts later never adds to the atlas
    // (each addition sends the whole atlas to the GPU again). The shapes are
    // not kept. Returns how many glyphs were new.
    size_t Prefill(const std::vector<std::string>& texts);
    // The glyphs rasterised so far (with or without ink).
    size_t glyphCount() const;
    // Baked pixels from the baseline up to the top of tall letters and down
    // to the lowest descender (negative), and from one baseline to the next.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineHeight() const { return lineHeight_; }
    // The atlas texture (the same object for the font's life); Flush puts
    // the glyphs rasterised since the last flush into its pixels.
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    void Flush();
    // Changes whenever the atlas grows, which moves every glyph's texture
    // coordinates: quads built before then are stale.
    uint64_t layoutGeneration() const;
    // A texture coordinate inside a fully opaque white part of the atlas.
    bool hasSolid() const { return true; }
    glm::vec2 solidUv() const;
    const std::string& file() const { return file_; }

private:
    struct Impl;
    struct Slot {
        glm::ivec2 pos{0};
        glm::ivec2 size{0};
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
    };
    GlyphQuad QuadOf(const Slot& slot) const;
    ShapedLine ShapeLocked(const std::string& line);
    GlyphQuad GlyphLocked(uint32_t glyph);
    bool Place(glm::ivec2 size, glm::ivec2& pos);
    void Grow();
    void FlushLocked();

    std::unique_ptr<Impl> impl_;
    std::string file_;
    mutable std::mutex mutex_;
    std::unordered_map<uint32_t, Slot> glyphs_;
    std::unordered_map<std::string, ShapedLine> shaped_;
    std::shared_ptr<Texture> atlas_;
    std::vector<uint8_t> coverage_;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    // Shelf packing: rows of glyphs, each as tall as its tallest.
    int shelfX_ = 0;
    int shelfY_ = 0;
    int shelfHeight_ = 0;
    bool dirty_ = false;
    bool full_ = false;
    uint64_t generation_ = 0;
    float ascent_ = 0.0f;
    float descent_ = 0.0f;
    float lineHeight_ = 0.0f;
};

}  // namespace zv
