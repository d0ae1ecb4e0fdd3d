// SPDX-License-Identifier: MIT
// Draws every Canvas over the frame: images (colour, sprite, sliced and
// filled) and text from font atlases, in canvas sortingOrder and sibling
// order, gathered into as few draw calls as texture changes allow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawState.h"
#include "engine/render/GlShader.h"

namespace zv {

class Scene;
class Texture;
class Image;
class RawImage;
class Text;
class Canvas;
class Graphic;
class Font;

struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 color;
};

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Draws the scene's canvases into the current framebuffer; returns the
    // number of draw calls. Needs a current GL context. `noteDraw` is told
    // the pipeline state of each draw before it is made, and answers
    // whether it is the first with it (timed as such).
    int Draw(const Scene& scene, int width, int height,
             const std::function<bool(const DrawState&)>& noteDraw = {});
    // One triangle with the UI's program and vertex layout, the state the
    // caller set (blending, the texture on unit 0): for the warm-up.
    void WarmUp(int width, int height);
    int quadCount() const { return quads_; }

    // CPU side, usable headless: the triangles one image or label adds.
    void AddImage(Image& image);
    void AddRawImage(RawImage& image);
    void AddText(Text& text);
    const std::vector<UiVertex>& vertices() const { return vertices_; }

    // The texts whose glyphs go into the fonts' atlases before the first
    // frame is drawn (printable ASCII, which holds the digits and every
    // English text, and each text of the chosen translation), so that play
    // never adds a glyph: each addition sends the whole atlas to the GPU
    // again. With a GL context, Draw rasterises them into the default and
    // bold fonts, one font a frame from its second frame on; PrefillFonts
    // does both now, PrefillNextFont the next (false once both are done).
    static std::vector<std::string> PrefillTexts();
    void PrefillFonts();
    bool PrefillNextFont();

private:
    struct Batch {
        const Texture* texture;
        size_t first;
        size_t count;
    };
    void AddQuad(const Texture* texture, const glm::mat3& toScreen, glm::vec2 min, glm::vec2 max,
                 glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color);
    void AddTriangle(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c);
    void UseTexture(const Texture* texture);
    void Build(const Scene& scene);
    bool EnsureGpu();

    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
    // Reused from frame to frame.
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
    // The fonts drawn with so far (they live as long as the program).
    std::vector<Font*> fonts_;
    size_t prefilled_ = 0;
    uint64_t drawn_ = 0;
    std::shared_ptr<Texture> white_;
    GlShader shader_;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    uint64_t context_ = 0;
    size_t bufferBytes_ = 0;
    int quads_ = 0;
};

}  // namespace zv
