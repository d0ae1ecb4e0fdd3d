// SPDX-License-Identifier: MIT
#include "engine/render/Renderer.h"

#include <chrono>
#include <limits>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/GpuContext.h"
#include "engine/render/RendererGpu.h"
#include "engine/render/ShaderSources.h"
#include "engine/render/VertexLayout.h"

namespace zv {

namespace {

bool IsBuiltVariant(unsigned variant) {
    // Unlit surfaces take neither light nor shadow nor highlight.
    return (variant & LIT) != 0 || (variant & (SHADOWED | GLOSSY)) == 0;
}

std::string VariantSource(unsigned variant, const char* body) {
    std::string source = "#version 330 core\n";
    if (variant & TEXTURED)
        source += "#define TEXTURED\n";
    if (variant & SHADOWED)
        source += "#define SHADOWED\n";
    if (variant & GLOSSY)
        source += "#define GLOSSY\n";
    if (variant & LIT)
        source += "#define LIT\n";
    return source + body;
}

std::string VariantName(unsigned variant) {
    std::string name = variant & LIT ? "lit" : "unlit";
    if (variant & TEXTURED)
        name += " textured";
    if (variant & SHADOWED)
        name += " shadowed";
    if (variant & GLOSSY)
        name += " glossy";
    return name;
}

}  // namespace

// Replaces the contents of the bound array buffer. Fresh storage each
// time (the old is dropped, "orphaned"): writing into storage that queued
// draws still read would make the driver wait for them to finish first.
void StreamArrayBuffer(size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity)
        capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::EnsureGpu() {
    uint64_t current = GpuContext::Current();
    if (current == 0)
        return false;
    if (gpu_ && gpu_->context == current)
        return gpu_->surface[LIT].valid();
    gpu_ = std::make_unique<Gpu>();
    gpu_->context = current;
    // Building a program takes one or two milliseconds on the software
    // renderer: the lit one now, the others when first drawn with or by
    // the warm-up, over the boot screen's frames.
    for (unsigned v = 0; v < VARIANT_COUNT; ++v) {
        if (IsBuiltVariant(v) && v != LIT)
            gpu_->surfacesToBuild |= 1u << v;
    }
    bool ok = gpu_->surface[LIT].Build(VariantName(LIT), VariantSource(LIT, shaders::SURFACE_VERT).c_str(),
                                       VariantSource(LIT, shaders::SURFACE_FRAG).c_str());
    glGenVertexArrays(1, &gpu_->emptyVao);
    glGenVertexArrays(1, &gpu_->particleVao);
    glGenBuffers(1, &gpu_->particleVbo);
    glGenBuffers(1, &gpu_->instanceVbo);
    glBindVertexArray(gpu_->particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->particleVbo);
    static constexpr VertexAttribute PARTICLE_LAYOUT[] = {{0, 3, offsetof(ParticleVertex, position)},
                                                          {1, 2, offsetof(ParticleVertex, uv)},
                                                          {2, 4, offsetof(ParticleVertex, color)}};
    SetVertexLayout(sizeof(ParticleVertex), PARTICLE_LAYOUT);
    glBindVertexArray(0);
    gpu_->white = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    gpu_->softDot = MakeSoftDot();
    gpu_->defaultMaterial = std::make_shared<Material>();

    // What the warm-up draws: every state of each pass, with the texture
    // kinds it is likely to meet: image files repeat and filter (sides of
    // powers of two; the UI's sprites also others), pictures made in code
    // clamp (the font atlases, the soft dot, filtered; palettes, not), and
    // the UI's white texel. A kind a pass first draws with later joins its
    // list then. In the order the first frames need them: the UI and
    // unlit surfaces first (Prepare).
    const uint8_t pot = TextureKind(2, 2, true, true);
    const uint8_t npot = TextureKind(3, 3, true, true);
    const uint8_t palette = TextureKind(2, 2, false, false);
    QueueUiStates(TextureKind(1024, 512, false, true));
    QueueUiStates(pot);
    QueueUiStates(npot);
    QueueUiStates(TextureKind(1, 1, true, true));
    for (uint8_t kind : {uint8_t{0}, pot, palette})
        QueueSurfaceStates(kind, false);
    gpu_->warmFirst = gpu_->warmQueue.size();
    for (uint8_t kind : {uint8_t{0}, pot, palette})
        QueueSurfaceStates(kind, true);
    gpu_->warmQueue.push_back({PROGRAM_DEPTH, DrawBlend::NONE, DrawDepth::WRITE, DrawCull::NONE, 0});
    gpu_->warmQueue.push_back({PROGRAM_SKY, DrawBlend::NONE, DrawDepth::TEST, DrawCull::NONE, 0});
    for (uint8_t kind : {TextureKind(*gpu_->softDot), pot, npot})
        QueueParticleStates(kind);
    if (!ok)
        Log::Error("Renderer: shaders failed to build; nothing will be drawn");
    return ok;
}

GlShader& Renderer::Surface(unsigned variant) {
    GlShader& shader = gpu_->surface[variant];
    uint32_t bit = 1u << variant;
    if (gpu_->surfacesToBuild & bit) {
        gpu_->surfacesToBuild &= ~bit;
        shader.Build(VariantName(variant), VariantSource(variant, shaders::SURFACE_VERT).c_str(),
                     VariantSource(variant, shaders::SURFACE_FRAG).c_str());
    }
    return shader;
}

GlShader& Renderer::DepthProgram() {
    if (!std::exchange(gpu_->depthBuilt, true))
        gpu_->depth.Build("shadow", shaders::SHADOW_DEPTH_VERT, shaders::SHADOW_DEPTH_FRAG);
    return gpu_->depth;
}

GlShader& Renderer::SkyProgram() {
    if (!std::exchange(gpu_->skyBuilt, true))
        gpu_->sky.Build("sky", shaders::SKY_VERT, shaders::SKY_FRAG);
    return gpu_->sky;
}

GlShader& Renderer::ParticleProgram() {
    if (!std::exchange(gpu_->particleBuilt, true))
        gpu_->particle.Build("particle", shaders::PARTICLE_VERT, shaders::TEXTURED_COLOR_FRAG);
    return gpu_->particle;
}

void Renderer::QueueSurfaceStates(uint8_t kind, bool lit) {
    for (unsigned v = 0; v < VARIANT_COUNT; ++v) {
        if (!IsBuiltVariant(v) || ((v & TEXTURED) != 0) != (kind != 0) || ((v & LIT) != 0) != lit)
            continue;
        gpu_->warmQueue.push_back(
            {static_cast<uint8_t>(v), DrawBlend::NONE, DrawDepth::WRITE, DrawCull::BACK, kind});
        gpu_->warmQueue.push_back(
            {static_cast<uint8_t>(v), DrawBlend::ALPHA, DrawDepth::TEST, DrawCull::BACK, kind});
    }
    if (kind == 0 && !lit) {
        // The outlines' hulls: flat colour, back faces.
        gpu_->warmQueue.push_back({0, DrawBlend::NONE, DrawDepth::WRITE, DrawCull::FRONT, 0});
    }
    gpu_->surfaceKinds.push_back(kind);
}

void Renderer::QueueParticleStates(uint8_t kind) {
    for (DrawBlend blend : {DrawBlend::ALPHA, DrawBlend::ADDITIVE})
        gpu_->warmQueue.push_back({PROGRAM_PARTICLE, blend, DrawDepth::TEST, DrawCull::NONE, kind});
    gpu_->particleKinds.push_back(kind);
}

void Renderer::QueueUiStates(uint8_t kind) {
    gpu_->warmQueue.push_back({PROGRAM_UI, DrawBlend::ALPHA, DrawDepth::NONE, DrawCull::NONE, kind});
    gpu_->uiKinds.push_back(kind);
}

bool Renderer::NoteDraw(const DrawState& state) {
    if (!gpu_->drawStates.Note(state))
        return false;
    auto known = [&](const std::vector<uint8_t>& kinds) {
        return std::find(kinds.begin(), kinds.end(), state.texture) != kinds.end();
    };
    if (state.program == PROGRAM_PARTICLE) {
        if (!known(gpu_->particleKinds))
            QueueParticleStates(state.texture);
    } else if (state.program == PROGRAM_UI) {
        if (!known(gpu_->uiKinds))
            QueueUiStates(state.texture);
    } else if (state.program < VARIANT_COUNT && !known(gpu_->surfaceKinds)) {
        QueueSurfaceStates(state.texture, false);
        QueueSurfaceStates(state.texture, true);
    }
    return true;
}

std::vector<DrawState> Renderer::statesFirstDrawn() const {
    return gpu_ ? gpu_->drawStates.firstThisFrame() : std::vector<DrawState>{};
}

size_t Renderer::warmUpPending() const {
    if (!gpu_ || gpu_->context != GpuContext::Current())
        return 0;
    size_t pending = 0;
    for (size_t i = gpu_->warmNext; i < gpu_->warmQueue.size(); ++i)
        pending += gpu_->drawStates.Seen(gpu_->warmQueue[i]) ? 0 : 1;
    return pending;
}

void Renderer::Prepare() {
    if (!EnsureGpu())
        return;
    frameWidth_ = std::max(Screen::width, 1);
    frameHeight_ = std::max(Screen::height, 1);
    WarmUp(0.0, gpu_->warmFirst);
}

void Renderer::WarmUpAll() {
    if (!EnsureGpu())
        return;
    frameWidth_ = std::max(Screen::width, 1);
    frameHeight_ = std::max(Screen::height, 1);
    WarmUp(std::numeric_limits<double>::infinity());
}

const Texture& Renderer::KindTexture(uint8_t kind) {
    for (const auto& [k, texture] : gpu_->kindTextures) {
        if (k == kind)
            return *texture;
    }
    int w = 1;
    int h = 1;
    KindSize(kind, w, h);
    auto texture = std::make_shared<Texture>(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h) * 4, 255));
    texture->repeat = KindRepeats(kind);
    texture->linearFilter = KindLinear(kind);
    texture->path = "warm-up texture";
    gpu_->kindTextures.emplace_back(kind, texture);
    return *texture;
}

// Each state is drawn as one triangle over a single pixel of the frame
// about to be cleared (or of the shadow map, then drawn again), so nothing
// of it shows. The default framebuffer itself, rather than one of our own,
// since the driver builds code for the framebuffer's formats as well.
void Renderer::WarmUp(double budgetMs, size_t atLeast) {
    if (gpu_->warmNext >= gpu_->warmQueue.size())
        return;
    using Clock = std::chrono::steady_clock;
    auto began = Clock::now();
    FrameProfile::Timer timer(FrameProfile::WARM_UP);
    if (!gpu_->warmMesh) {
        auto mesh = std::make_shared<Mesh>();
        mesh->vertices = {{{-1.0f, -1.0f, 0.0f}}, {{3.0f, -1.0f, 0.0f}}, {{-1.0f, 3.0f, 0.0f}}};
        mesh->indices = {0, 1, 2};
        mesh->Finish();
        gpu_->warmMesh = std::move(mesh);
    }
    // Two instances with identity matrices; the frame streams its own after.
    InstanceData identity[2] = {{glm::mat4(1.0f), glm::mat3(1.0f)}, {glm::mat4(1.0f), glm::mat3(1.0f)}};
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->instanceVbo);
    StreamArrayBuffer(gpu_->instanceBytes, identity, sizeof identity);
    EnsureShadowTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frameWidth_, frameHeight_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glFrontFace(GL_CW);
    while (gpu_->warmNext < gpu_->warmQueue.size()) {
        DrawState state = gpu_->warmQueue[gpu_->warmNext++];
        if (gpu_->drawStates.Seen(state))
            continue;
        WarmDraw(state);
        gpu_->drawStates.Note(state);
        if (gpu_->warmNext >= atLeast &&
            std::chrono::duration<double, std::milli>(Clock::now() - began).count() >= budgetMs)
            break;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frameWidth_, frameHeight_);
    glBindVertexArray(0);
}

void Renderer::WarmDraw(const DrawState& state) {
    switch (state.blend) {
        case DrawBlend::NONE:
            glDisable(GL_BLEND);
            break;
        case DrawBlend::ALPHA:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case DrawBlend::ADDITIVE:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
    if (state.depth == DrawDepth::NONE) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    glDepthMask(state.depth == DrawDepth::WRITE ? GL_TRUE : GL_FALSE);
    if (state.cull == DrawCull::NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(state.cull == DrawCull::FRONT ? GL_FRONT : GL_BACK);
    }
    if (state.texture)
        BindTexture(&KindTexture(state.texture), 0);

    if (state.program == PROGRAM_UI) {
        gpu_->ui.WarmUp(frameWidth_, frameHeight_);
        return;
    }
    if (state.program == PROGRAM_SKY) {
        SkyProgram().Use();
        glBindVertexArray(gpu_->emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return;
    }
    if (state.program == PROGRAM_PARTICLE) {
        ParticleProgram().Use();
        gpu_->particle.Set("uViewProj", glm::mat4(1.0f));
        gpu_->particle.Set("uTex", 0);
        ParticleVertex corner{{-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f}, glm::vec4(1.0f)};
        ParticleVertex triangle[3] = {corner, corner, corner};
        triangle[1].position = {3.0f, -1.0f, 0.0f};
        triangle[2].position = {-1.0f, 3.0f, 0.0f};
        glBindVertexArray(gpu_->particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu_->particleVbo);
        StreamArrayBuffer(gpu_->particleBytes, triangle, sizeof triangle);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return;
    }
    // Mesh and instance buffers: the surfaces and the shadow map.
    if (state.program == PROGRAM_DEPTH) {
        glBindFramebuffer(GL_FRAMEBUFFER, gpu_->shadowFbo);
        glViewport(0, 0, gpu_->shadowSize, gpu_->shadowSize);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        DepthProgram().Use();
        gpu_->depth.Set("uLightViewProj", glm::mat4(1.0f));
        // The pixel drawn over: the map is drawn again before it is read.
        gpu_->shadowValid = false;
    } else {
        GlShader& shader = Surface(state.program);
        shader.Use();
        shader.Set("uViewProj", glm::mat4(1.0f));
        if (state.program & SHADOWED) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, gpu_->shadowDepth);
            glActiveTexture(GL_TEXTURE0);
            shader.Set("uShadowMap", 1);
        }
        shader.Set("uMainTex", 0);
    }
    // Mesa binds a vertex array's buffers one of two ways, with code built
    // for each: merged while the array has changed at most four times,
    // apart (a "dynamic" array) after that. Every mesh's array turns
    // dynamic within its first draws, since each draw points the instance
    // attributes at its own instances: so each state is drawn once through
    // an array that has changed often and once through a fresh one.
    const Mesh& mesh = *gpu_->warmMesh;
    // An array changes only when its attributes point somewhere new: the
    // dynamic one takes the two instances in turn.
    GLuint dynamicVao = GpuContext::MeshArray(mesh);
    do {
        DrawArray(dynamicVao, 0, 3, static_cast<size_t>(gpu_->warmDynamicDraws % 2), 1);
    } while (++gpu_->warmDynamicDraws < 6);
    if (!gpu_->warmFreshVao || gpu_->warmFreshDraws >= 3) {
        if (gpu_->warmFreshVao)
            glDeleteVertexArrays(1, &gpu_->warmFreshVao);
        glGenVertexArrays(1, &gpu_->warmFreshVao);
        glBindVertexArray(gpu_->warmFreshVao);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.gpuVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gpuIbo);
        SetMeshVertexLayout();
        gpu_->warmFreshDraws = 0;
    }
    DrawArray(gpu_->warmFreshVao, 0, 3, 0, 1);
    ++gpu_->warmFreshDraws;
    if (state.program == PROGRAM_DEPTH) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, frameWidth_, frameHeight_);
    }
}

void Renderer::DrawMesh(const Mesh& mesh, uint32_t subMesh, size_t firstInstance, size_t count) {
    const SubMesh& sub = mesh.subMeshes[subMesh];
    DrawArray(GpuContext::MeshArray(mesh), sub.firstIndex, sub.indexCount, firstInstance, count);
    ++stats_.drawCalls;
}

void Renderer::DrawArray(unsigned vao, uint32_t firstIndex, uint32_t indexCount, size_t firstInstance,
                         size_t count) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->instanceVbo);
    // The model matrix's four columns at locations 3 to 6, the normal
    // matrix's three at 7 to 9, advancing once per instance.
    constexpr size_t MODEL = offsetof(InstanceData, model);
    constexpr size_t NORMAL = offsetof(InstanceData, normal);
    constexpr size_t COLUMN4 = sizeof(glm::vec4);
    constexpr size_t COLUMN3 = sizeof(glm::vec3);
    static constexpr VertexAttribute INSTANCE_LAYOUT[] = {
        {3, 4, MODEL},  {4, 4, MODEL + COLUMN4},  {5, 4, MODEL + 2 * COLUMN4}, {6, 4, MODEL + 3 * COLUMN4},
        {7, 3, NORMAL}, {8, 3, NORMAL + COLUMN3}, {9, 3, NORMAL + 2 * COLUMN3}};
    SetVertexLayout(sizeof(InstanceData), INSTANCE_LAYOUT, firstInstance * sizeof(InstanceData), 1);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)),
                            static_cast<GLsizei>(count));
}

void Renderer::BindTexture(const Texture* texture, int unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, GpuContext::TextureName(texture ? *texture : *gpu_->white));
}

void Renderer::Draw() {
    if (!EnsureGpu())
        return;
    stats_ = {};
    frameWidth_ = std::max(Screen::width, 1);
    frameHeight_ = std::max(Screen::height, 1);
    // The first frame (the boot screen's) has its own states to build.
    if (framesDrawn_++ > 0)
        WarmUp(WARM_UP_MS_PER_FRAME);
    gpu_->drawStates.BeginFrame();
    DrawScene();
    Scene* scene = Scene::Active();
    if (scene) {
        glViewport(0, 0, frameWidth_, frameHeight_);
        stats_.drawCalls += gpu_->ui.Draw(*scene, frameWidth_, frameHeight_,
                                          [this](const DrawState& state) { return NoteDraw(state); });
        stats_.uiQuads = gpu_->ui.quadCount();
    }
    glBindVertexArray(0);
}

}  // namespace zv
