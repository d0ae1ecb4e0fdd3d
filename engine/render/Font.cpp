// SPDX-License-Identifier: MIT
#include "engine/render/Font.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Texture.h"

namespace zv {

namespace {
constexpr int ATLAS_SIZE = 1024;
constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* DEFAULT_BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

const stbtt_fontinfo& Info(const std::vector<unsigned char>& storage) {
    return *reinterpret_cast<const stbtt_fontinfo*>(storage.data());
}
}  // namespace

std::shared_ptr<Font> Font::FromFile(const std::string& file) {
    auto font = std::make_shared<Font>();
    std::string error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, font->file_, error) != FileReadResult::READ) {
        if (!error.empty())
            Log::Error("Font: ", file, " ", error);
        return nullptr;
    }
    font->info_.resize(sizeof(stbtt_fontinfo));
    auto* info = reinterpret_cast<stbtt_fontinfo*>(font->info_.data());
    int offset = stbtt_GetFontOffsetForIndex(font->file_.data(), 0);
    if (font->file_.size() < 12 || offset < 0 || !stbtt_InitFont(info, font->file_.data(), offset)) {
        Log::Error("Font: ", file, " is not a TrueType font");
        return nullptr;
    }
    font->scale_ = stbtt_ScaleForPixelHeight(info, BAKE_HEIGHT);
    int ascent = 0;
    int descent = 0;
    int gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    font->ascent_ = static_cast<float>(ascent) * font->scale_;
    font->descent_ = static_cast<float>(descent) * font->scale_;
    font->lineHeight_ = static_cast<float>(ascent - descent + gap) * font->scale_;

    std::vector<unsigned char> coverage(static_cast<size_t>(ATLAS_SIZE) * ATLAS_SIZE, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, coverage.data(), ATLAS_SIZE, ATLAS_SIZE, 0, 2, nullptr)) {
        Log::Error("Font: cannot pack ", file);
        return nullptr;
    }
    constexpr int FIRST = 32;
    constexpr int COUNT = 256 - FIRST;
    std::vector<stbtt_packedchar> chars(COUNT);
    stbtt_PackFontRange(&pack, font->file_.data(), offset, BAKE_HEIGHT, FIRST, COUNT, chars.data());
    stbtt_PackEnd(&pack);
    for (int i = 0; i < COUNT; ++i) {
        stbtt_aligned_quad q;
        float x = 0.0f;
        float y = 0.0f;
        stbtt_GetPackedQuad(chars.data(), ATLAS_SIZE, ATLAS_SIZE, i, &x, &y, &q, 0);
        GlyphQuad g;
        g.min = {q.x0, -q.y1};
        g.max = {q.x1, -q.y0};
        // The atlas rows run top-down; textures are addressed bottom-up.
        g.uvMin = {q.s0, 1.0f - q.t1};
        g.uvMax = {q.s1, 1.0f - q.t0};
        g.advance = x;
        font->glyphs_[static_cast<uint32_t>(FIRST + i)] = g;
    }
    // A small solid block in a corner the packer left empty lets plain UI
    // rectangles draw from the atlas too, in the same batch as the text.
    constexpr int BLOCK = 4;
    bool free = true;
    for (int y = ATLAS_SIZE - BLOCK; y < ATLAS_SIZE; ++y) {
        for (int x = ATLAS_SIZE - BLOCK; x < ATLAS_SIZE; ++x)
            free = free && coverage[static_cast<size_t>(y) * ATLAS_SIZE + static_cast<size_t>(x)] == 0;
    }
    if (free) {
        for (int y = ATLAS_SIZE - BLOCK; y < ATLAS_SIZE; ++y) {
            for (int x = ATLAS_SIZE - BLOCK; x < ATLAS_SIZE; ++x)
                coverage[static_cast<size_t>(y) * ATLAS_SIZE + static_cast<size_t>(x)] = 255;
        }
        // Rows run top-down in the atlas; texture v runs bottom-up.
        float c = (static_cast<float>(ATLAS_SIZE) - BLOCK * 0.5f) / ATLAS_SIZE;
        font->solidUv_ = {c, 1.0f - c};
        font->hasSolid_ = true;
    }
    std::vector<uint8_t> rgba(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        rgba[i * 4 + 0] = 255;
        rgba[i * 4 + 1] = 255;
        rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = coverage[i];
    }
    font->atlas_ = std::make_shared<Texture>(ATLAS_SIZE, ATLAS_SIZE, std::move(rgba));
    font->atlas_->repeat = false;
    font->atlas_->path = file;
    return font;
}

std::shared_ptr<Font> Font::Get(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Font>> fonts;
    std::lock_guard lock(mutex);
    auto it = fonts.find(name);
    if (it != fonts.end())
        return it->second;
    std::shared_ptr<Font> font;
    if (name.empty()) {
        font = FromFile(DEFAULT_FONT);
    } else if (name == "bold") {
        font = FromFile(DEFAULT_BOLD_FONT);
    } else if (Paths::IsSafeRelative(name)) {
        font = FromFile(Paths::ResourceRoot() + "/" + name + ".ttf");
    }
    if (!font && !name.empty()) {
        Log::Warning("Font: cannot read \"", name, "\"; using the default font");
        auto fallback = fonts.find("");
        font = fallback != fonts.end() ? fallback->second : FromFile(DEFAULT_FONT);
    }
    if (!font)
        Log::Error("Font: the default font ", DEFAULT_FONT, " is missing (install fonts-dejavu-core)");
    fonts[name] = font;
    return font;
}

const GlyphQuad& Font::Glyph(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end())
        return it->second;
    return glyphs_.at('?');
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&Info(info_), static_cast<int>(a), static_cast<int>(b))) *
           scale_;
}

float Font::MeasureLine(const std::u32string& line) const {
    float width = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) {
        width += Glyph(line[i]).advance;
        if (i + 1 < line.size())
            width += Kerning(line[i], line[i + 1]);
    }
    return width;
}

std::u32string Font::DecodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= text.size())) {
            out.push_back('?');
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : U'?');
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

}  // namespace zv
