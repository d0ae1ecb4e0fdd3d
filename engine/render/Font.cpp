// SPDX-License-Identifier: MIT
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/Texture.h"

namespace zv {

namespace {
// Turns text into positioned glyphs and atlas quads. Shape splits a line into script runs and has
// HarfBuzz place the glyphs; Glyph then rasterises each glyph index with FreeType into coverage_,
// a one-byte-per-texel image packed in shelves. Flush copies that image into the atlas texture, so
// it has to run after new glyphs and before they are drawn. When the atlas grows, quads fetched
// earlier hold outdated texture coordinates, which layoutGeneration reveals. One mutex per font
// guards the caches and the atlas; methods ending in Locked expect it to be held already.
constexpr int ATLAS_WIDTH = 1024;
constexpr int FIRST_ATLAS_HEIGHT = 512;
constexpr int MAX_ATLAS_HEIGHT = 4096;
// Transparent texels kept round every glyph, so filtering and the smaller
// mipmaps do not bleed one glyph into the next.
constexpr int PAD = 2;
// A solid white block at the atlas' top left lets plain UI rectangles draw
// from the atlas too, in the same batch as the text.
constexpr int SOLID = 4;
// Shaped lines kept per font; a timer's text makes a new one each second,
// so the cache starts again when it holds this many.
constexpr size_t MAX_SHAPED = 4096;
constexpr const char* DEFAULT_FAMILY = "DejaVu Sans";
constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* FALLBACK_BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Decodes the UTF-8 character at s[i] and moves i past it; i must be inside the string. The lead
// byte gives the number of bytes that follow and keeps its low bits: for C3 A9, C3 & 1F is 3, and
// 3 << 6 | 29 gives E9 (all hexadecimal). A stray, cut-off or broken sequence yields U+FFFD and
// moves on by one byte only, so a valid character right after it is still found.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
        ++i;
        return 0xFFFD;
    }
    uint32_t cp = extra == 0 ? c : (c & (0x3Fu >> extra));
    for (int k = 1; k <= extra; ++k) {
        auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool Neutral(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}
}  // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    hb_buffer_t* buffer = nullptr;
    // FreeType reads the face from this memory without copying it, so the bytes must stay
    // unchanged while the face is open. As a member they are released after the destructor's body
    // has closed it.
    std::vector<unsigned char> bytes;

    // Frees in reverse order of creation: the HarfBuzz font holds a reference to the face, and the
    // face belongs to the library. The null checks matter because FromFile can give up at a point
    // where only some of these exist.
    ~Impl() {
        if (buffer)
            hb_buffer_destroy(buffer);
        if (hb)
            hb_font_destroy(hb);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& file) {
    auto font = std::make_shared<Font>();
    Impl& im = *font->impl_;
    std::string error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, im.bytes, error) != FileReadResult::READ) {
        if (!error.empty())
            Log::Error("Font: ", file, " ", error);
        return nullptr;
    }
    if (FT_Init_FreeType(&im.library) != 0) {
        Log::Error("Font: FreeType does not start");
        return nullptr;
    }
    if (im.bytes.empty() ||
        FT_New_Memory_Face(im.library, im.bytes.data(), static_cast<FT_Long>(im.bytes.size()), 0, &im.face) !=
            0 ||
        !FT_IS_SCALABLE(im.face) || im.face->ascender - im.face->descender <= 0) {
        Log::Error("Font: ", file, " is not a scalable font");
        return nullptr;
    }
    FT_Face face = im.face;
    // The size at which ascender to descender spans BAKE_HEIGHT pixels.
    double unitsToPixels = BAKE_HEIGHT / static_cast<double>(face->ascender - face->descender);
    double emPixels = unitsToPixels * face->units_per_EM;
    // The size is in 1/64 points, and at 72 dpi a point is a pixel. With ascender 1900, descender
    // -500 and 2048 units per em, the scale is 64 / 2400, the em is 54.61 pixels and the value
    // passed is 3495. This has to come before the HarfBuzz font is made, which takes its scale
    // from the face's current size.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0)), 72, 72) != 0) {
        Log::Error("Font: ", file, " cannot be sized");
        return nullptr;
    }
    font->ascent_ = static_cast<float>(face->ascender * unitsToPixels);
    font->descent_ = static_cast<float>(face->descender * unitsToPixels);
    font->lineHeight_ = static_cast<float>(face->height * unitsToPixels);
    im.hb = hb_ft_font_create_referenced(face);
    // The same hinting choice as in GlyphLocked, so that the advances fit the shapes that are
    // rasterised.
    hb_ft_font_set_load_flags(im.hb, FT_LOAD_NO_HINTING);
    im.buffer = hb_buffer_create();
    font->file_ = file;
    font->atlasWidth_ = ATLAS_WIDTH;
    font->atlasHeight_ = FIRST_ATLAS_HEIGHT;
    font->coverage_.assign(static_cast<size_t>(ATLAS_WIDTH) * FIRST_ATLAS_HEIGHT, 0);
    for (int y = 0; y < SOLID; ++y)
        std::fill_n(font->coverage_.begin() + static_cast<ptrdiff_t>(y) * ATLAS_WIDTH, SOLID, uint8_t{255});
    font->shelfX_ = SOLID + PAD;
    font->atlas_ = std::make_shared<Texture>();
    font->atlas_->repeat = false;
    font->atlas_->path = file;
    font->dirty_ = true;
    // Gives the texture its first pixels, so the solid block can be drawn before any glyph is.
    font->Flush();
    return font;
}

std::string Font::Match(const std::string& family, bool bold) {
#ifdef __EMSCRIPTEN__
    // The page has no fontconfig: the default faces are packed with it at
    // the fallback paths.
    if (family == DEFAULT_FAMILY)
        return bold ? FALLBACK_BOLD_FONT : FALLBACK_FONT;
    return {};
#else
    static std::mutex mutex;
    // Lets one thread at a time into fontconfig through here.
    std::lock_guard lock(mutex);
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        FcChar8* found = nullptr;
        // Fontconfig always answers with something; take it only when it is
        // the family asked for, so the fallback file wins over a stranger.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
            family == reinterpret_cast<const char*>(found))
            file = reinterpret_cast<const char*>(path);
        // The path string belongs to the match, so it has to be copied into file before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
#endif
}

std::shared_ptr<Font> Font::Get(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Font>> fonts;
    // Held while a font loads as well, so threads asking for the same name share one Font instead
    // of reading the file twice.
    std::lock_guard lock(mutex);
    auto it = fonts.find(name);
    if (it != fonts.end())
        return it->second;
    auto system = [](bool bold) {
        std::string file = Match(DEFAULT_FAMILY, bold);
        std::shared_ptr<Font> font = file.empty() ? nullptr : FromFile(file);
        if (!font) {
            Log::Warning("Font: fontconfig has no ", DEFAULT_FAMILY, bold ? " Bold" : "", "; reading ",
                         bold ? FALLBACK_BOLD_FONT : FALLBACK_FONT);
            font = FromFile(bold ? FALLBACK_BOLD_FONT : FALLBACK_FONT);
        }
        return font;
    };
    std::shared_ptr<Font> font;
    if (name.empty()) {
        font = system(false);
    } else if (name == "bold") {
        font = system(true);
    } else if (Paths::IsSafeRelative(name)) {
        font = FromFile(Paths::ResourceRoot() + "/" + name + ".ttf");
    }
    if (!font && !name.empty()) {
        Log::Warning("Font: cannot read \"", name, "\"; using the default font");
        // The default font is reused if it was loaded before, else loaded and also stored under
        // the empty name, so that later requests for it find the same object. A failed "bold" ends
        // up here too and gets the regular face.
        auto fallback = fonts.find("");
        font = fallback != fonts.end() ? fallback->second : system(false);
        if (fallback == fonts.end())
            fonts[""] = font;
    }
    if (!font)
        Log::Error("Font: no default font (", DEFAULT_FAMILY, "; install fonts-dejavu-core)");
    // Stored whatever the outcome, even nullptr: a name that failed is neither read nor logged
    // again.
    fonts[name] = font;
    return font;
}

ShapedLine Font::Shape(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (auto it = shaped_.find(line); it != shaped_.end())
        return it->second;
    if (shaped_.size() >= MAX_SHAPED)
        shaped_.clear();
    // Shaped before the entry is made, and returned by value, so a later clearing of the cache
    // leaves the caller's copy intact.
    ShapedLine out = ShapeLocked(line);
    shaped_[line] = out;
    return out;
}

size_t Font::Prefill(const std::vector<std::string>& texts) {
    std::lock_guard lock(mutex_);
    size_t before = glyphs_.size();
    for (const std::string& text : texts) {
        // The bound is <= because start ends up one past the end: "ab\n\ncd" gives 0 to 2, an
        // empty line at 3 that is skipped, 4 to 6, and then start is 7.
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start) {
                for (const ShapedGlyph& g : ShapeLocked(text.substr(start, end - start)).glyphs)
                    GlyphLocked(g.glyph);
            }
            start = end + 1;
        }
    }
    // Glyphs without ink, or that found no room, count too, since they also get an entry.
    return glyphs_.size() - before;
}

size_t Font::glyphCount() const {
    std::lock_guard lock(mutex_);
    return glyphs_.size();
}

ShapedLine Font::ShapeLocked(const std::string& line) {
    ShapedLine out;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    // Runs of one script; spaces, digits and marks go with the run they sit in.
    struct Run {
        size_t start;
        size_t length;
        hb_script_t script;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < line.size();) {
        size_t start = i;
        hb_script_t script = hb_unicode_script(unicode, NextCodepoint(line, i));
        if (runs.empty()) {
            runs.push_back({start, i - start, script});
            continue;
        }
        Run& last = runs.back();
        // A neutral character extends the current run, and a run that is neutral so far takes the
        // first real script it meets. For "12 abc " followed by three Cyrillic letters, the digits
        // and spaces join the Latin run of 7 bytes, and a second run of 6 bytes starts at byte 7.
        if (Neutral(script) || script == last.script) {
            last.length += i - start;
        } else if (Neutral(last.script)) {
            last.length += i - start;
            last.script = script;
        } else {
            runs.push_back({start, i - start, script});
        }
    }
    hb_buffer_t* buffer = impl_->buffer;
    for (const Run& run : runs) {
        hb_buffer_clear_contents(buffer);
        // HarfBuzz is given the whole line with the run's range, not just the run, so it sees the
        // neighbouring characters when it picks joining forms.
        hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()),
                           static_cast<unsigned>(run.start), static_cast<int>(run.length));
        // Must precede the guess, which fills in only what is unset, here the direction and
        // language. Clearing the buffer drops these properties, so each run sets them anew.
        hb_buffer_set_script(buffer, Neutral(run.script) ? HB_SCRIPT_LATIN : run.script);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(impl_->hb, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned g = 0; g < count; ++g) {
            ShapedGlyph glyph;
            // After shaping, this field holds the font's glyph index rather than a character.
            glyph.glyph = info[g].codepoint;
            // Positions come in 1/64 pixels: 640 is 10 baked pixels.
            glyph.offset =
                glm::vec2(static_cast<float>(pos[g].x_offset), static_cast<float>(pos[g].y_offset)) / 64.0f;
            glyph.advance = static_cast<float>(pos[g].x_advance) / 64.0f;
            out.width += glyph.advance;
            out.glyphs.push_back(glyph);
        }
    }
    return out;
}

// Computes texture coordinates from the atlas size of the moment, so a cached slot stays valid
// when the atlas grows. At 1024 x 512, a slot at y 50 that is 30 high spans v from 1 - 80/512 =
// 0.844 to 1 - 50/512 = 0.902. A slot of zero size gives an invisible quad.
GlyphQuad Font::QuadOf(const Slot& slot) const {
    GlyphQuad q;
    q.visible = slot.size.x > 0 && slot.size.y > 0;
    q.min = slot.min;
    q.max = slot.max;
    auto w = static_cast<float>(atlasWidth_);
    auto h = static_cast<float>(atlasHeight_);
    // The atlas rows run top-down; textures are addressed bottom-up.
    q.uvMin = {static_cast<float>(slot.pos.x) / w, 1.0f - static_cast<float>(slot.pos.y + slot.size.y) / h};
    q.uvMax = {static_cast<float>(slot.pos.x + slot.size.x) / w, 1.0f - static_cast<float>(slot.pos.y) / h};
    return q;
}

// Finds room on the current shelf, or opens a new one below it. The first glyph, say 30 x 40,
// starts beside the solid block at (8, 2) and moves shelfX_ from 6 to 38; the next shelf then
// begins at 42 and its glyphs at 44, which leaves PAD texels between the rows. False when the
// glyph is too wide, or when the atlas may not grow any further.
bool Font::Place(glm::ivec2 size, glm::ivec2& pos) {
    if (size.x + PAD > atlasWidth_)
        return false;
    if (shelfX_ + size.x + PAD > atlasWidth_) {
        shelfY_ += shelfHeight_ + PAD;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    while (shelfY_ + size.y + PAD > atlasHeight_) {
        if (atlasHeight_ >= MAX_ATLAS_HEIGHT)
            return false;
        Grow();
    }
    pos = {shelfX_ + PAD, shelfY_ + PAD};
    shelfX_ += size.x + PAD;
    shelfHeight_ = std::max(shelfHeight_, size.y);
    return true;
}

void Font::Grow() {
    // New rows at the bottom keep every glyph's texels where they are; only
    // the texture coordinates (normalised by the height) change.
    atlasHeight_ *= 2;
    coverage_.resize(static_cast<size_t>(atlasWidth_) * static_cast<size_t>(atlasHeight_), 0);
    ++generation_;
    dirty_ = true;
}

GlyphQuad Font::Glyph(uint32_t glyph) {
    std::lock_guard lock(mutex_);
    return GlyphLocked(glyph);
}

GlyphQuad Font::GlyphLocked(uint32_t glyph) {
    if (auto it = glyphs_.find(glyph); it != glyphs_.end())
        return QuadOf(it->second);
    Slot slot;
    FT_Face face = impl_->face;
    // The copy below takes one byte as one texel's coverage, which holds for gray bitmaps only; a
    // glyph in another format stays without ink.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glm::ivec2 ink(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows));
        if (ink.x > 0 && ink.y > 0) {
            // One transparent texel each side inside the quad too, so its edge
            // is filtered from clear texels.
            glm::ivec2 size = ink + 2;
            glm::ivec2 pos;
            if (Place(size, pos)) {
                for (int y = 0; y < ink.y; ++y) {
                    // Rows are pitch bytes apart in FreeType's bitmap, which can be more than the
                    // width. In the atlas the ink starts one texel in from pos, inside the clear
                    // border.
                    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                    uint8_t* dst = coverage_.data() + static_cast<size_t>(pos.y + 1 + y) * atlasWidth_ +
                                   static_cast<size_t>(pos.x + 1);
                    std::memcpy(dst, src, static_cast<size_t>(ink.x));
                }
                slot.pos = pos;
                slot.size = size;
                // FreeType gives the ink's top left corner from the pen, y up; the border moves it
                // out by one. Ink of 10 x 12 with left 2 and top 12 becomes a 12 x 14 quad from
                // (1, -1) to (13, 13).
                auto left = static_cast<float>(face->glyph->bitmap_left - 1);
                auto top = static_cast<float>(face->glyph->bitmap_top + 1);
                slot.min = {left, top - static_cast<float>(size.y)};
                slot.max = {left + static_cast<float>(size.x), top};
                dirty_ = true;
            } else if (!full_) {
                full_ = true;
                Log::Warning("Font: the glyph atlas of ", file_,
                             " is full; further new glyphs are not drawn");
            }
        }
    }
    // Also kept when loading failed, there was no ink or the atlas was full: the empty slot stops
    // every later call from trying again.
    glyphs_[glyph] = slot;
    return QuadOf(slot);
}

uint64_t Font::layoutGeneration() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

glm::vec2 Font::solidUv() const {
    std::lock_guard lock(mutex_);
    // The middle of the solid block, so filtering does not reach its edge. The v coordinate
    // depends on the atlas height (1 - 2/512, then 1 - 2/1024), so it has to be fetched again
    // after a growth.
    return {SOLID * 0.5f / static_cast<float>(atlasWidth_),
            1.0f - SOLID * 0.5f / static_cast<float>(atlasHeight_)};
}

void Font::Flush() {
    std::lock_guard lock(mutex_);
    FlushLocked();
}

void Font::FlushLocked() {
    if (!dirty_)
        return;
    dirty_ = false;
    // Colour stays white everywhere and only alpha carries coverage, so filtered glyph edges fade
    // out without darkening.
    std::vector<uint8_t> rgba(coverage_.size() * 4, 255);
    for (size_t i = 0; i < coverage_.size(); ++i)
        rgba[i * 4 + 3] = coverage_[i];
    atlas_->SetPixels(atlasWidth_, atlasHeight_, std::move(rgba));
}

}  // namespace zv
