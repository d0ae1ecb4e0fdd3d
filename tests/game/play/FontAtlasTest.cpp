// SPDX-License-Identifier: MIT
// The fonts' atlases are filled before the first frame with every glyph the
// game's texts use, so playing a stage never adds one (each addition sends
// the whole atlas to the GPU again, a slow frame in the window): checked by
// laying out every label on screen, frame after frame, through a stage's
// play in English and in German.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Catalogue.h"
#include "engine/core/Paths.h"
#include "engine/render/Font.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Text.h"
#include "tests/game/play/PlayTest.h"

namespace zvtest {
namespace {

// Lays out every label shown, each frame, as the window's UI pass does.
class LabelLayer : public zv::Component {
public:
    int frames = 0;
    size_t labels = 0;
    void Update() override {
        zv::UiRenderer ui;
        for (zv::Text* text : gameObject().scene().FindObjectsOfType<zv::Text>()) {
            ui.AddText(*text);
            ++labels;
        }
        ++frames;
    }
};

struct AtlasState {
    size_t glyphs = 0;
    uint64_t generation = 0;
    bool operator==(const AtlasState&) const = default;
};

AtlasState StateOf(zv::Font& font) {
    return {font.glyphCount(), font.layoutGeneration()};
}

class FontAtlasTest : public PlayTest {
protected:
    void TearDown() override {
        zv::Catalogue::Choose(zv::Paths::LocaleFolder(), {});
        PlayTest::TearDown();
    }
};

TEST_F(FontAtlasTest, PlayingAStageAddsNoGlyphToThePrefilledAtlases) {
    constexpr int LEVEL = 29;
    for (const char* language : {"", "de"}) {
        SCOPED_TRACE(std::string("language \"") + language + "\"");
        std::vector<std::string> languages;
        if (*language)
            languages.push_back(language);
        zv::Catalogue::Choose(zv::Paths::LocaleFolder(), languages);
        ASSERT_EQ(zv::Catalogue::Language(), language);
        RestartEngine();
        zv::UiRenderer prefill;
        prefill.PrefillFonts();
        std::shared_ptr<zv::Font> plain = zv::Font::Get("");
        std::shared_ptr<zv::Font> bold = zv::Font::Get("bold");
        ASSERT_TRUE(plain && bold);
        AtlasState plainBefore = StateOf(*plain);
        AtlasState boldBefore = StateOf(*bold);

        auto* layer = scene().CreateGameObject("Labels")->AddComponent<LabelLayer>();
        ASSERT_TRUE(LoadLevel(LEVEL));
        PlayStoredSolution(LEVEL);
        Step(120);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(layer->frames, 100);
        EXPECT_GT(layer->labels, 0u) << "labels were laid out";
        EXPECT_EQ(StateOf(*plain), plainBefore)
            << "glyphs " << plain->glyphCount() << " against " << plainBefore.glyphs;
        EXPECT_EQ(StateOf(*bold), boldBefore)
            << "glyphs " << bold->glyphCount() << " against " << boldBefore.glyphs;
    }
}

}  // namespace
}  // namespace zvtest
