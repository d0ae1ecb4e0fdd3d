// SPDX-License-Identifier: MIT
// The text pipeline without a GL context: shaping (HarfBuzz), the glyph
// atlas filled on demand (FreeType), fitting a label to its box, and the
// UI renderer's quads staying right when the atlas grows mid-frame.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <set>

#include "engine/core/Catalogue.h"
#include "engine/core/Paths.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"

namespace {

// Checks shaping, on-demand glyph rasterising, label fitting and the UI renderer's quads against
// figures worked out another way, such as FreeType's own advances and alpha summed from the atlas.
// A string goes through Shape to glyph ids, Glyph turns an id into a quad with its place in the
// atlas, and after Flush the pixels are read. Plain() hands out the default font, whose atlas is
// shared with the UI renderer and keeps its glyphs between tests. Tests that count glyphs or
// compare atlas sizes from a fresh start therefore load their own font with FromFile.
std::shared_ptr<zv::Font> Plain() {
    std::shared_ptr<zv::Font> font = zv::Font::Get("");
    EXPECT_TRUE(font);
    return font;
}

// Sum of the atlas' coverage (alpha) under a glyph's texture rectangle.
long Ink(const zv::Texture& atlas, const zv::GlyphQuad& q) {
    // Rounded, not truncated: a uv times the atlas size can land just under the whole pixel and
    // would lose or gain a column.
    int x0 = static_cast<int>(std::lround(q.uvMin.x * static_cast<float>(atlas.width())));
    int x1 = static_cast<int>(std::lround(q.uvMax.x * static_cast<float>(atlas.width())));
    // Texture v runs bottom-up, the pixel rows top-down.
    int y0 = static_cast<int>(std::lround((1.0f - q.uvMax.y) * static_cast<float>(atlas.height())));
    // The larger v is the upper edge, so uvMax.y gives the first row and uvMin.y the end row. In
    // an atlas 256 high, v from 0.75 to 1 covers rows 0 up to, but not including, 64.
    int y1 = static_cast<int>(std::lround((1.0f - q.uvMin.y) * static_cast<float>(atlas.height())));
    long sum = 0;
    // Half-open ranges clamped to the atlas, so a rectangle at its border never reads outside the
    // pixels. Each pixel has four bytes, alpha last.
    for (int y = std::max(y0, 0); y < std::min(y1, atlas.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, atlas.width()); ++x)
            sum += atlas.pixels()[(static_cast<size_t>(y) * atlas.width() + x) * 4 + 3];
    }
    return sum;
}

// Independent of HarfBuzz: FreeType's unscaled advance of a character,
// in baked pixels.
float FreeTypeAdvance(const std::string& file, uint32_t codepoint) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0);
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE gives the advance in font units, so the face needs no size set first.
    FT_Get_Advance(face, FT_Get_Char_Index(face, codepoint), FT_LOAD_NO_SCALE, &advance);
    // The descender is negative, so the subtraction gives the full line height in font units,
    // which is what BAKE_HEIGHT pixels stand for. With 1900 and -500, an advance of 1200 is half
    // of BAKE_HEIGHT.
    float pixels = static_cast<float>(advance) * zv::Font::BAKE_HEIGHT /
                   static_cast<float>(face->ascender - face->descender);
    // The face goes before the library, which frees any face it still owns.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return pixels;
}

// A word and its code points in glyph order. Comparing them one to one holds only for words that
// shape without ligatures or kerning, so a new case must have neither.
struct ScriptCase {
    const char* text;
    std::vector<uint32_t> codepoints;
};

TEST(FontTest, GermanGreekAndCyrillicShapeToRealGlyphsWithTheFontsAdvances) {
    auto font = Plain();
    ASSERT_TRUE(font);
    EXPECT_NE(font->file().find("DejaVuSans"), std::string::npos) << font->file();
    const ScriptCase cases[] = {
        {"Grüße", {U'G', U'r', U'ü', U'ß', U'e'}},
        {"Καλή", {U'Κ', U'α', U'λ', U'ή'}},
        {"Привет", {U'П', U'р', U'и', U'в', U'е', U'т'}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.text);
        zv::ShapedLine line = font->Shape(c.text);
        // Fatal on a mismatch, because the loop below indexes the code points by glyph.
        ASSERT_EQ(line.glyphs.size(), c.codepoints.size());
        float sum = 0.0f;
        for (size_t i = 0; i < line.glyphs.size(); ++i) {
            // Glyph 0 is the font's "missing" box.
            EXPECT_NE(line.glyphs[i].glyph, 0u) << i;
            EXPECT_NEAR(line.glyphs[i].advance, FreeTypeAdvance(font->file(), c.codepoints[i]), 0.05f) << i;
            // Asking for the quad is what puts the glyph in the atlas.
            zv::GlyphQuad q = font->Glyph(line.glyphs[i].glyph);
            EXPECT_TRUE(q.visible);
            EXPECT_GT(q.max.x - q.min.x, 4.0f);
            EXPECT_GT(q.max.y - q.min.y, 4.0f);
            sum += line.glyphs[i].advance;
        }
        EXPECT_NEAR(line.width, sum, 1e-3f);
        font->Flush();
        // The quad is asked for again instead of kept from the loop above, since a later glyph may
        // have grown the atlas and changed the uvs. The threshold equals ten fully covered pixels.
        for (const zv::ShapedGlyph& g : line.glyphs)
            EXPECT_GT(Ink(*font->atlas(), font->Glyph(g.glyph)), 255 * 10)
                << "the glyph's pixels are in the atlas";
    }
}

TEST(FontTest, ShapingKernsPairsComposesMarksAndReplacesBadBytes) {
    auto font = Plain();
    ASSERT_TRUE(font);
    // Kerning from the font's tables: "AV" is narrower than its letters apart.
    EXPECT_LT(font->Shape("AV").width, font->Shape("A").width + font->Shape("V").width - 1.0f);
    // "e" + COMBINING ACUTE ACCENT is the one precomposed glyph "é", not two.
    zv::ShapedLine composed = font->Shape("e\xCC\x81");
    // The bytes C3 A9 encode U+00E9, and CC 81 above encode U+0301.
    zv::ShapedLine precomposed = font->Shape("\xC3\xA9");
    ASSERT_EQ(precomposed.glyphs.size(), 1u);
    ASSERT_EQ(composed.glyphs.size(), 1u);
    EXPECT_EQ(composed.glyphs[0].glyph, precomposed.glyphs[0].glyph);
    // A byte that is not UTF-8 becomes U+FFFD's glyph; the rest still shapes.
    zv::ShapedLine bad = font->Shape(
        "a\xFF"
        "b");
    // One glyph each for a, the bad byte and b. The literal is split after \xFF because a hex
    // escape would also take the b as a digit.
    ASSERT_EQ(bad.glyphs.size(), 3u);
    EXPECT_EQ(bad.glyphs[1].glyph, font->Shape("\xEF\xBF\xBD").glyphs.at(0).glyph);
    EXPECT_EQ(bad.glyphs[2].glyph, font->Shape("b").glyphs.at(0).glyph);
}

TEST(FontTest, BoldIsItsOwnFaceFoundThroughFontconfig) {
    auto bold = zv::Font::Get("bold");
    ASSERT_TRUE(bold);
    EXPECT_NE(bold->file().find("Bold"), std::string::npos) << bold->file();
    EXPECT_EQ(zv::Font::Match("DejaVu Sans", true), bold->file());
    // Fontconfig itself offers its nearest substitute for an unknown family, so an empty result
    // means Match turned that substitute down.
    EXPECT_EQ(zv::Font::Match("No Such Family Anywhere", false), "");
}

TEST(FontTest, TheAtlasGrowsKeepingEveryGlyphItAlreadyHolds) {
    // A separate font, so the atlas starts at its first size whatever other tests put in the
    // shared one.
    auto font = zv::Font::FromFile(Plain()->file());
    ASSERT_TRUE(font);
    zv::ShapedLine first = font->Shape("Ж");
    ASSERT_EQ(first.glyphs.size(), 1u);
    font->Glyph(first.glyphs[0].glyph);
    font->Flush();
    long before = Ink(*font->atlas(), font->Glyph(first.glyphs[0].glyph));
    int height = font->atlas()->height();
    // This number rises when the atlas grows, which tells a holder of uvs that they are out of
    // date.
    uint64_t generation = font->layoutGeneration();
    // Latin Extended, Greek and Cyrillic: far more glyphs than the first
    // atlas holds.
    for (uint32_t cp = 0x100; cp < 0x500; ++cp) {
        // Two-byte UTF-8, enough for this range: U+0416 becomes D0 96.
        std::string s;
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
        for (const zv::ShapedGlyph& g : font->Shape(s).glyphs)
            font->Glyph(g.glyph);
    }
    font->Flush();
    EXPECT_GT(font->atlas()->height(), height);
    EXPECT_GT(font->layoutGeneration(), generation);
    // Exact equality: growing must carry the old pixels over unchanged, and Glyph must return uvs
    // for the new height.
    EXPECT_EQ(Ink(*font->atlas(), font->Glyph(first.glyphs[0].glyph)), before);
    // The solid texel used by plain rectangles stays solid.
    glm::vec2 uv = font->solidUv();
    // Truncation picks the texel that contains the point; v is flipped as in Ink.
    int x = static_cast<int>(uv.x * static_cast<float>(font->atlas()->width()));
    int y = static_cast<int>((1.0f - uv.y) * static_cast<float>(font->atlas()->height()));
    EXPECT_EQ(font->atlas()->pixels()[(static_cast<size_t>(y) * font->atlas()->width() + x) * 4 + 3], 255);
}

struct FitCase {
    const char* name;
    std::vector<std::string> lines;
    glm::vec2 box;
    // Whether the text at full size exceeds the box in either direction, so that fit must drop
    // below 1.
    bool shrinks;
};

TEST(FontTest, PrefillRasterisesEveryGlyphOfTheTextsOnceSoLayingThemOutAddsNone) {
    auto font = zv::Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    std::vector<std::string> texts = {"Grüße\nfinden", "Stufe 12", ""};
    size_t added = font->Prefill(texts);
    // Equal only because this font is newly loaded and held no glyphs before.
    EXPECT_EQ(added, font->glyphCount());
    // The distinct glyphs of the lines as shaped: ligatures included.
    std::set<uint32_t> distinct;
    // The newline in the first text separates two lines, so they are shaped apart here. The empty
    // text contributes nothing.
    for (const char* line : {"Grüße", "finden", "Stufe 12"}) {
        for (const zv::ShapedGlyph& g : font->Shape(line).glyphs)
            distinct.insert(g.glyph);
    }
    EXPECT_EQ(font->glyphCount(), distinct.size());
    uint64_t generation = font->layoutGeneration();
    EXPECT_EQ(font->Prefill(texts), 0u) << "nothing new the second time";
    zv::Rect box{{0.0f, -100.0f}, {600.0f, 0.0f}};
    // The last string is not among the prefilled texts, but its only addition, the space, already
    // came with "Stufe 12".
    for (const char* line : {"Grüße", "finden", "Stufe 12", "Grüße finden"}) {
        zv::TextLayout layout = zv::LayOutText(*font, {line}, 40.0f, 1.0f, box, 0.0f, 1.0f);
        EXPECT_FALSE(layout.quads.empty()) << line;
    }
    EXPECT_EQ(font->glyphCount(), distinct.size()) << "laying the texts out rasterised nothing more";
    EXPECT_EQ(font->layoutGeneration(), generation);
}

TEST(FontTest, PrefillTextsHoldPrintableAsciiAndTheChosenTranslation) {
    // Searches by bytes, so a multi-byte letter such as ü is found as well as an ASCII one.
    auto holds = [](const std::vector<std::string>& texts, const std::string& what) {
        for (const std::string& t : texts) {
            if (t.find(what) != std::string::npos)
                return true;
        }
        return false;
    };
    zv::Catalogue::Choose(zv::Paths::LocaleFolder(), {});
    std::vector<std::string> english = zv::UiRenderer::PrefillTexts();
    // The loop ends with c at 127, which still fits a signed char.
    for (char c = ' '; c <= '~'; ++c)
        EXPECT_TRUE(holds(english, std::string(1, c))) << "character " << c;
    zv::Catalogue::Choose(zv::Paths::LocaleFolder(), {"de"});
    ASSERT_EQ(zv::Catalogue::Language(), "de");
    std::vector<std::string> german = zv::UiRenderer::PrefillTexts();
    // The chosen language is global, so it is put back before the checks for the tests that
    // follow.
    zv::Catalogue::Choose(zv::Paths::LocaleFolder(), {});
    EXPECT_GT(german.size(), english.size());
    for (const char* letter : {"ü", "ä", "ß", "Ü"})
        EXPECT_TRUE(holds(german, letter)) << letter;
}

TEST(TextLayoutTest, TextShrinksToFitItsBoxAndNeverGrows) {
    auto font = Plain();
    ASSERT_TRUE(font);
    const float size = 40.0f;
    const FitCase cases[] = {
        {"fits", {"OK"}, {300, 60}, false},
        {"too wide", {"ÜBERRASCHUNGSBOX"}, {200, 60}, true},
        {"too tall", {"Spiel verlassen?", "Dein Fortschritt", "ist gespeichert."}, {800, 60}, true},
        {"too wide and too tall", {"Knapp daneben!", "Versuch es noch mal."}, {150, 40}, true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Centred on the origin: a box of 300 by 60 runs from (-150, -30) to (150, 30).
        zv::Rect box{{-c.box.x * 0.5f, -c.box.y * 0.5f}, {c.box.x * 0.5f, c.box.y * 0.5f}};
        zv::TextLayout layout = LayOutText(*font, c.lines, size, 1.0f, box, 0.5f, 0.5f);
        if (c.shrinks) {
            EXPECT_LT(layout.fit, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(layout.fit, 1.0f);
        }
        // The fit multiplies the requested size: at 0.5, size 40 is drawn as 20 would be.
        EXPECT_FLOAT_EQ(layout.scale, size / zv::Font::BAKE_HEIGHT * layout.fit);
        EXPECT_GE(layout.block.min.x, box.min.x - 0.01f);
        EXPECT_LE(layout.block.max.x, box.max.x + 0.01f);
        EXPECT_GE(layout.block.min.y, box.min.y - 0.01f);
        EXPECT_LE(layout.block.max.y, box.max.y + 0.01f);
        // One side meets the box exactly when the text was shrunk.
        if (c.shrinks) {
            // One factor shrinks both directions, so only the tighter one ends flush. With 0 left
            // across and 25 left down, the minimum is 0.
            float slack = std::min(box.width() - layout.block.width(), box.height() - layout.block.height());
            EXPECT_NEAR(slack, 0.0f, 0.05f);
        }
        ASSERT_FALSE(layout.quads.empty());
        // Ink stays inside the box too, give or take a glyph's overhang.
        for (const zv::TextQuad& q : layout.quads) {
            EXPECT_GE(q.min.x, box.min.x - 3.0f);
            EXPECT_LE(q.max.x, box.max.x + 3.0f);
        }
    }
}

class TextRendererTest : public zvtest::EngineTest {};

TEST_F(TextRendererTest, QuadsMadeBeforeTheAtlasGrowsInAFrameAreRebuilt) {
    auto* canvasObject = scene().CreateGameObject("Canvas");
    canvasObject->AddComponent<zv::Canvas>();
    canvasObject->AddComponent<zv::RectTransform>();
    auto label = [&](const char* name, const std::string& s) {
        auto* object = scene().CreateGameObject(name, &canvasObject->transform());
        auto* rt = object->AddComponent<zv::RectTransform>();
        rt->sizeDelta = {100000, 200};
        auto* text = object->AddComponent<zv::Text>();
        text->text = s;
        return text;
    };
    // A glyph no other test of this program asks for, then enough new ones to
    // grow the default font's atlas.
    label("First", "Ѯ");
    std::string many;
    // Three-byte UTF-8 for 256 characters: U+1E00 becomes E1 B8 80.
    for (uint32_t cp = 0x1E00; cp < 0x1F00; ++cp) {
        many += static_cast<char>(0xE0 | (cp >> 12));
        many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        many += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // Created second, so that the first label's quad already exists when these glyphs force the
    // growth.
    label("Many", many);
    auto font = Plain();
    uint64_t generation = font->layoutGeneration();
    zv::UiRenderer renderer;
    renderer.Draw(scene(), 1080, 1920);
    // Without growth during Draw the uv checks below would prove nothing, hence fatal.
    ASSERT_GT(font->layoutGeneration(), generation) << "the frame grew the atlas";
    // Six vertices, two triangles, make up one quad.
    ASSERT_GE(renderer.vertices().size(), 6u);
    // Read after Draw, so it holds the uvs of the grown atlas. A glyph edge at row 64 has v 0.75
    // when the atlas is 256 high but 0.875 at 512, so a quad that was not rebuilt would differ.
    zv::GlyphQuad now = font->Glyph(font->Shape("Ѯ").glyphs.at(0).glyph);
    // The first label's quad: bottom-left then top-left, top-right.
    EXPECT_NEAR(renderer.vertices()[0].uv.x, now.uvMin.x, 1e-6f);
    EXPECT_NEAR(renderer.vertices()[0].uv.y, now.uvMin.y, 1e-6f);
    EXPECT_NEAR(renderer.vertices()[2].uv.y, now.uvMax.y, 1e-6f);
}

}  // namespace
