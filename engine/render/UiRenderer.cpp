// SPDX-License-Identifier: MIT
#include "engine/render/UiRenderer.h"

#include "engine/core/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/GpuContext.h"
#include "engine/render/RawImage.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"
#include "engine/render/VertexLayout.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace zv {

namespace {
// Turns a scene's canvases into coloured, textured triangles on the CPU and draws them in as few
// calls as the painting order allows. Build walks the canvases and hands their graphics to the Add
// methods, which append to one shared vertex list and its batches. Draw repeats Build while font
// atlases shift under it, then flushes the fonts, uploads the vertices and draws the batches. GPU
// objects are made on first need and made again when the context changes; without a context Draw
// still builds but draws nothing.
glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
    return glm::vec2(m * glm::vec3(p, 1.0f));
}

// Point where a ray from the rectangle's centre at `angle` (0 = up,
// clockwise) leaves the rectangle.
glm::vec2 EdgePoint(glm::vec2 min, glm::vec2 max, float angle) {
    glm::vec2 c = (min + max) * 0.5f;
    glm::vec2 half = (max - min) * 0.5f;
    glm::vec2 d(std::sin(angle), std::cos(angle));
    // Distance along the ray to the vertical sides; the next line does the same for the horizontal
    // ones, and the nearer wins. With half size (2, 1) at 45 degrees, tx is 2.83 and ty 1.41, so
    // the ray leaves through the top at (1, 1) from the centre. The huge value stands for a side
    // the ray runs parallel to and avoids a division by zero.
    float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}
}  // namespace

// One opaque white texel leaves the vertex colour as it is, so untextured shapes can use the same
// shader.
UiRenderer::UiRenderer()
    : white_(std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255})) {}

UiRenderer::~UiRenderer() {
    // The names belong to the context they were made in. Under another context the same numbers
    // could be someone else's objects, so they are left alone.
    if (context_ != 0 && context_ == GpuContext::Current()) {
        GLuint vao = vao_;
        GLuint vbo = vbo_;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
    }
}

void UiRenderer::UseTexture(const Texture* texture) {
    // Only the last batch is a candidate, because joining an earlier one would change what covers
    // what. Textures A, B, A therefore make three batches.
    if (batches_.empty() || batches_.back().texture != texture) {
        batches_.push_back({texture, vertices_.size(), 0});
    }
}

void UiRenderer::AddTriangle(const Texture* texture, const UiVertex& a, const UiVertex& b,
                             const UiVertex& c) {
    UseTexture(texture);
    vertices_.insert(vertices_.end(), {a, b, c});
    batches_.back().count += 3;
}

void UiRenderer::AddQuad(const Texture* texture, const glm::mat3& toScreen, glm::vec2 min, glm::vec2 max,
                         glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color) {
    // Empty or inside-out quads are dropped and not counted. The sliced and filled images below
    // rely on this for parts that shrink to nothing.
    if (max.x <= min.x || max.y <= min.y)
        return;
    UiVertex bl{Apply(toScreen, min), uvMin, color};
    UiVertex tl{Apply(toScreen, {min.x, max.y}), {uvMin.x, uvMax.y}, color};
    UiVertex tr{Apply(toScreen, max), uvMax, color};
    UiVertex br{Apply(toScreen, {max.x, min.y}), {uvMax.x, uvMin.y}, color};
    AddTriangle(texture, bl, tl, tr);
    AddTriangle(texture, bl, tr, br);
    ++quads_;
}

void UiRenderer::AddImage(Image& image) {
    RectTransform* rt = image.rectTransform();
    glm::vec4 color = image.drawColor();
    if (!rt || color.w <= 0.0f)
        return;
    Rect local = rt->rect();
    glm::mat3 toScreen = rt->LocalToScreen();
    const Texture* texture = white_.get();
    glm::vec2 uvMin(0.0f);
    glm::vec2 uvMax(1.0f);
    if (!image.sprite) {
        // Plain rectangles take the default font's solid texel, so panels and
        // their labels stay in one batch.
        std::shared_ptr<Font> font = Font::Get("");
        if (font && font->hasSolid()) {
            texture = font->atlas().get();
            // Both corners share one point, so the whole quad samples the solid texel. It also
            // marks the image as having no sprite area for the test below.
            uvMin = uvMax = font->solidUv();
        }
    }
    glm::vec2 texSize(1.0f);
    if (image.sprite && image.sprite->HasValidTexture()) {
        // If the load fails, the white texel stays and the image shows as a plain rectangle in its
        // colour.
        if (auto loaded = Resources::Load<Texture>(image.sprite->texture)) {
            texture = loaded.get();
            texSize = glm::vec2(static_cast<float>(loaded->width()), static_cast<float>(loaded->height()));
            if (image.sprite->HasRect()) {
                // The sprite's rect is x, y, width and height in texture pixels. In a 64 by 64
                // texture, (16, 0, 32, 32) becomes (0.25, 0) to (0.75, 0.5).
                uvMin = glm::vec2(image.sprite->rect.x, image.sprite->rect.y) / texSize;
                uvMax = uvMin + glm::vec2(image.sprite->rect.z, image.sprite->rect.w) / texSize;
            }
        }
    }
    glm::vec2 min = local.min;
    glm::vec2 max = local.max;
    // False for the white and solid-texel fallbacks, which have neither an aspect to keep nor
    // borders to slice.
    bool sprited = image.sprite && texture != white_.get() && !(uvMin == uvMax);
    if (image.preserveAspect && sprited) {
        glm::vec2 spriteSize = (uvMax - uvMin) * texSize;
        float aspect = spriteSize.x / std::max(spriteSize.y, 1e-6f);
        glm::vec2 size = max - min;
        // Keeps the side that limits the sprite and derives the other. A square sprite in a 200 by
        // 100 rectangle compares 2 > 1, so it becomes 100 by 100, centred below.
        glm::vec2 fit = size.x / std::max(size.y, 1e-6f) > aspect ? glm::vec2(size.y * aspect, size.y)
                                                                  : glm::vec2(size.x, size.x / aspect);
        glm::vec2 c = (min + max) * 0.5f;
        min = c - fit * 0.5f;
        max = c + fit * 0.5f;
    }
    if (image.type == ImageType::SLICED && sprited) {
        glm::vec4 b = image.sprite->border;
        glm::vec2 size = max - min;
        // Borders wider than the rectangle are squeezed to share it. With a width of 30 and
        // borders of 20 and 20, sx is 0.75: each takes 15 and the middle column is empty. With
        // enough room sx stays 1 and only the middle stretches.
        float sx = std::min(1.0f, size.x / std::max(b.x + b.z, 1e-6f));
        float sy = std::min(1.0f, size.y / std::max(b.y + b.w, 1e-6f));
        float xs[4] = {min.x, min.x + b.x * sx, max.x - b.z * sx, max.x};
        float ys[4] = {min.y, min.y + b.y * sy, max.y - b.w * sy, max.y};
        // Texture cuts use the unsqueezed borders, so a squeezed border still shows its whole
        // picture.
        float us[4] = {uvMin.x, uvMin.x + b.x / texSize.x, uvMax.x - b.z / texSize.x, uvMax.x};
        float vs[4] = {uvMin.y, uvMin.y + b.y / texSize.y, uvMax.y - b.w / texSize.y, uvMax.y};
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                AddQuad(texture, toScreen, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]},
                        {us[x + 1], vs[y + 1]}, color);
            }
        }
        return;
    }
    // A sliced image without a usable sprite also ends here, as one plain quad.
    if (image.type != ImageType::FILLED) {
        AddQuad(texture, toScreen, min, max, uvMin, uvMax, color);
        return;
    }
    float fill = image.clampedFill();
    if (fill <= 0.0f)
        return;
    // Ties texture coordinates to places in the full rectangle, so a partial fill crops the
    // picture instead of squashing it. A horizontal fill of 0.25 from the left over width 200
    // covers 0 to 50 and the first quarter of the sprite.
    auto uvAt = [&](glm::vec2 p) { return uvMin + (p - min) / (max - min) * (uvMax - uvMin); };
    if (image.fillMethod == FillMethod::HORIZONTAL || image.fillMethod == FillMethod::VERTICAL) {
        int axis = image.fillMethod == FillMethod::HORIZONTAL ? 0 : 1;
        glm::vec2 a = min;
        glm::vec2 b = max;
        float length = (max[axis] - min[axis]) * fill;
        // Origin 0 holds the min side still; other values hold the max side.
        if (image.fillOrigin == 0) {
            b[axis] = min[axis] + length;
        } else {
            a[axis] = max[axis] - length;
        }
        AddQuad(texture, toScreen, a, b, uvAt(a), uvAt(b), color);
        return;
    }
    // Radial: a fan from the centre, with the rectangle's corners as extra
    // points so the edge stays straight.
    constexpr float TWO_PI = glm::two_pi<float>();
    // Origins are quarter turns clockwise from up: 0 up, 1 right, 2 down, 3 left, whichever way
    // the fill runs.
    float start = static_cast<float>(std::clamp(image.fillOrigin, 0, 3)) * TWO_PI * 0.25f;
    float sweep = TWO_PI * fill;
    float sign = image.fillClockwise ? 1.0f : -1.0f;
    std::vector<float> steps;
    constexpr int SEGMENTS = 48;
    // Steps are distances travelled from the start, positive in both directions; sign is applied
    // when they become angles.
    for (int i = 0; i <= SEGMENTS; ++i)
        steps.push_back(sweep * static_cast<float>(i) / SEGMENTS);
    glm::vec2 half = (max - min) * 0.5f;
    // Angle from up to the top-right corner, 45 degrees for a square. The other three corners
    // follow by symmetry.
    float cornerAngle = std::atan2(half.x, half.y);
    for (float corner :
         {cornerAngle, TWO_PI * 0.5f - cornerAngle, TWO_PI * 0.5f + cornerAngle, TWO_PI - cornerAngle}) {
        // Two added turns keep fmod's input positive, as its result takes the input's sign. In a
        // square filled clockwise from the right, the 45-degree corner gives -45 + 720 = 675, so
        // 315: it joins the fan once the fill passes 0.875.
        float along = std::fmod(sign * (corner - start) + 2.0f * TWO_PI, TWO_PI);
        if (along > 0.0f && along < sweep)
            steps.push_back(along);
    }
    // The corners were appended last; the fan needs its points in sweep order.
    std::sort(steps.begin(), steps.end());
    glm::vec2 c = (min + max) * 0.5f;
    UiVertex center{Apply(toScreen, c), uvAt(c), color};
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        glm::vec2 p0 = EdgePoint(min, max, start + sign * steps[i]);
        glm::vec2 p1 = EdgePoint(min, max, start + sign * steps[i + 1]);
        AddTriangle(texture, center, {Apply(toScreen, p0), uvAt(p0), color},
                    {Apply(toScreen, p1), uvAt(p1), color});
    }
    // The whole fan counts as one quad.
    ++quads_;
}

void UiRenderer::AddRawImage(RawImage& image) {
    RectTransform* rt = image.rectTransform();
    glm::vec4 color = image.drawColor();
    const Texture* texture = image.texture.get();
    // The size check also guards the aspect division below.
    if (!rt || color.w <= 0.0f || !texture || texture->width() <= 0 || texture->height() <= 0)
        return;
    Rect local = rt->rect();
    glm::vec2 min = local.min;
    glm::vec2 max = local.max;
    if (image.preserveAspect) {
        float aspect = static_cast<float>(texture->width()) / static_cast<float>(texture->height());
        glm::vec2 size = max - min;
        glm::vec2 fit = size.x / std::max(size.y, 1e-6f) > aspect ? glm::vec2(size.y * aspect, size.y)
                                                                  : glm::vec2(size.x, size.x / aspect);
        glm::vec2 c = (min + max) * 0.5f;
        min = c - fit * 0.5f;
        max = c + fit * 0.5f;
    }
    AddQuad(texture, rt->LocalToScreen(), min, max, glm::vec2(0.0f), glm::vec2(1.0f), color);
}

void UiRenderer::AddText(Text& text) {
    RectTransform* rt = text.rectTransform();
    glm::vec4 color = text.drawColor();
    if (!rt || color.w <= 0.0f || text.text.empty())
        return;
    std::shared_ptr<Font> font = Font::Get(text.font);
    if (!font)
        return;
    // Draw watches the fonts in this list for atlas changes and flushes them, so a font must be
    // listed once it is used.
    if (std::find(fonts_.begin(), fonts_.end(), font.get()) == fonts_.end())
        fonts_.push_back(font.get());
    TextLayout layout = LayOutText(*font, text.Lines(), text.fontSize, text.lineSpacing, rt->rect(),
                                   text.horizontalAlign(), text.verticalAlign());
    glm::mat3 toScreen = rt->LocalToScreen();
    const Texture* atlas = font->atlas().get();
    for (const TextQuad& q : layout.quads)
        AddQuad(atlas, toScreen, q.min, q.max, q.uvMin, q.uvMax, color);
}

std::vector<std::string> UiRenderer::PrefillTexts() {
    std::string ascii;
    // The loop variable ends at 127, which still fits a signed char.
    for (char c = ' '; c <= '~'; ++c)
        ascii += c;
    std::vector<std::string> texts = Catalogue::Texts();
    texts.push_back(ascii);
    return texts;
}

bool UiRenderer::PrefillNextFont() {
    static constexpr const char* FONTS[] = {"", "bold"};
    if (prefilled_ >= std::size(FONTS))
        return false;
    // The index moves on even when the font is not found, so a missing font is passed over and the
    // caller still gets true. False means the list is finished.
    if (std::shared_ptr<Font> font = Font::Get(FONTS[prefilled_++])) {
        font->Prefill(PrefillTexts());
        if (std::find(fonts_.begin(), fonts_.end(), font.get()) == fonts_.end())
            fonts_.push_back(font.get());
    }
    return true;
}

void UiRenderer::PrefillFonts() {
    // Does in one go what Draw spreads over frames.
    while (PrefillNextFont()) {
    }
}

void UiRenderer::Build(const Scene& scene) {
    // Draw may run this several times a frame, so it starts from nothing; clearing the vectors
    // keeps their memory for the next pass.
    vertices_.clear();
    batches_.clear();
    quads_ = 0;
    std::vector<Canvas*>& canvases = canvases_;
    canvases.clear();
    for (Canvas* c : scene.FindObjectsOfType<Canvas>()) {
        Transform* parent = c->transform().parent();
        // The search starts at the parent so that a canvas cannot find itself. Canvases below
        // another one are not listed as roots of their own.
        bool nested = parent && parent->gameObject().GetComponentInParent<Canvas>();
        if (c->isActiveAndEnabled() && !nested)
            canvases.push_back(c);
    }
    // Lower orders come first and are painted over by higher ones. The stable sort keeps canvases
    // of equal order in the order they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<Graphic*>& graphics = graphics_;
    for (Canvas* canvas : canvases) {
        graphics.clear();
        canvas->CollectGraphics(graphics);
        for (Graphic* g : graphics) {
            if (auto* image = dynamic_cast<Image*>(g)) {
                AddImage(*image);
            } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
                AddRawImage(*raw);
            } else if (auto* label = dynamic_cast<Text*>(g)) {
                AddText(*label);
            }
        }
    }
}

bool UiRenderer::EnsureGpu() {
    // Objects from an earlier context are of no use in this one, so the shader, vertex array and
    // buffer are all made anew. The context is recorded even if the shader fails to build, so a
    // failure is not retried on each call.
    if (context_ != GpuContext::Current()) {
        shader_.Build("ui", shaders::UI_VERT, shaders::TEXTURED_COLOR_FRAG);
        GLuint vao = 0;
        GLuint vbo = 0;
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Must agree with the fields of UiVertex and the inputs of UI_VERT.
        static constexpr VertexAttribute LAYOUT[] = {{0, 2, offsetof(UiVertex, position)},
                                                     {1, 2, offsetof(UiVertex, uv)},
                                                     {2, 4, offsetof(UiVertex, color)}};
        SetVertexLayout(sizeof(UiVertex), LAYOUT);
        vao_ = vao;
        vbo_ = vbo;
        // The new buffer has no storage yet.
        bufferBytes_ = 0;
        context_ = GpuContext::Current();
    }
    return shader_.valid();
}

// Sends one triangle through the UI's program, vertex array and buffer. Blending, depth state and
// the bound texture stay as the caller left them.
void UiRenderer::WarmUp(int width, int height) {
    if (GpuContext::Current() == 0 || !EnsureGpu())
        return;
    shader_.Use();
    shader_.Set("uScreen",
                glm::vec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))));
    shader_.Set("uTex", 0);
    // Over the bottom-left pixel and beyond.
    UiVertex corner{{0.0f, 0.0f}, {0.0f, 0.0f}, glm::vec4(1.0f)};
    UiVertex triangle[3] = {corner, corner, corner};
    // Legs of twice the screen size put the long side through the opposite corner: for 800 by 600,
    // the points (1600, 0) and (0, 1200) have (800, 600) midway between them.
    triangle[1].position = {static_cast<float>(2 * std::max(width, 1)), 0.0f};
    triangle[2].position = {0.0f, static_cast<float>(2 * std::max(height, 1))};
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (sizeof triangle > bufferBytes_)
        bufferBytes_ = sizeof triangle;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof triangle, triangle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

int UiRenderer::Draw(const Scene& scene, int width, int height,
                     const std::function<bool(const DrawState&)>& noteDraw) {
    // A font's atlas that grows while the frame is built moves the texture
    // coordinates of quads already made: build again (the glyphs are all in
    // the atlas by then, so the second pass does not grow it).
    if (fonts_.empty()) {
        // AddImage uses this font's solid texel without listing the font, so it is put on the list
        // here.
        if (std::shared_ptr<Font> plain = Font::Get(""))
            fonts_.push_back(plain.get());
    }
    // The first frame (the boot screen's) has enough to do: one font a
    // frame from the second on.
    if (GpuContext::Current() != 0 && drawn_++ > 0)
        PrefillNextFont();
    std::vector<uint64_t> generations;
    for (int pass = 0; pass < 3; ++pass) {
        size_t known = fonts_.size();
        generations.clear();
        for (Font* f : fonts_)
            generations.push_back(f->layoutGeneration());
        Build(scene);
        // A font met during this pass has no earlier generation to compare with, so its arrival
        // alone calls for another build. The loop gives up after three.
        bool moved = fonts_.size() != known;
        for (size_t i = 0; i < known && !moved; ++i)
            moved = fonts_[i]->layoutGeneration() != generations[i];
        if (!moved)
            break;
    }
    // Comes after the last build and before the batches ask for their texture names.
    for (Font* f : fonts_)
        f->Flush();
    if (vertices_.empty() || GpuContext::Current() == 0)
        return 0;
    if (!EnsureGpu())
        return 0;
    // Painting order alone decides what covers what. Culling is off because the fan's winding
    // depends on the fill direction.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage adds up properly. Half-transparent
    // over opaque gives 0.5 + 0.5 = 1; the colour factors would give 0.25 + 0.5 = 0.75 and leave
    // the target see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.Use();
    shader_.Set("uScreen",
                glm::vec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))));
    shader_.Set("uTex", 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = vertices_.size() * sizeof(UiVertex);
    // At least doubles when it grows, so a slowly growing UI does not resize each frame: from
    // 10,000 bytes, a need for 12,000 gives 20,000.
    if (bytes > bufferBytes_)
        bufferBytes_ = std::max(bytes, bufferBytes_ * 2);
    // Fresh storage: the last frame's draws may still be reading the old.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (const Batch& b : batches_) {
        if (b.count == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, GpuContext::TextureName(*b.texture));
        // Asked before the draw, because the timer must already exist when the draw call runs. An
        // empty callback counts as not first.
        bool first = noteDraw && noteDraw({PROGRAM_UI, DrawBlend::ALPHA, DrawDepth::NONE, DrawCull::NONE,
                                           TextureKind(*b.texture)});
        FirstDrawTimer firstDraw(first);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++calls;
    }
    glBindVertexArray(0);
    // Clearing the depth buffer obeys this mask, so leaving it off would make a later depth clear
    // do nothing. Blending stays on and the depth test off.
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace zv
