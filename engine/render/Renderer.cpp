// SPDX-License-Identifier: MIT
#include "engine/render/Renderer.h"

#include <string>

#include <epoxy/gl.h>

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
    bool ok = true;
    // Building a program takes one or two milliseconds on the software
    // renderer: the lit one now, the others when first drawn with or one a
    // frame meanwhile.
    for (unsigned v = 0; v < VARIANT_COUNT; ++v) {
        if (IsBuiltVariant(v) && v != LIT)
            gpu_->surfacesToBuild |= 1u << v;
    }
    ok = gpu_->surface[LIT].Build(VariantName(LIT), VariantSource(LIT, shaders::SURFACE_VERT).c_str(),
                                  VariantSource(LIT, shaders::SURFACE_FRAG).c_str());
    ok = gpu_->depth.Build("shadow", shaders::SHADOW_DEPTH_VERT, shaders::SHADOW_DEPTH_FRAG) && ok;
    ok = gpu_->sky.Build("sky", shaders::SKY_VERT, shaders::SKY_FRAG) && ok;
    ok = gpu_->particle.Build("particle", shaders::PARTICLE_VERT, shaders::TEXTURED_COLOR_FRAG) && ok;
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

void Renderer::BuildNextSurface() {
    for (unsigned v = 0; v < VARIANT_COUNT; ++v) {
        if (gpu_->surfacesToBuild & (1u << v)) {
            Surface(v);
            return;
        }
    }
}

void Renderer::DrawMesh(const Mesh& mesh, uint32_t subMesh, size_t firstInstance, size_t count) {
    GLuint vao = GpuContext::MeshArray(mesh);
    const SubMesh& sub = mesh.subMeshes[subMesh];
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
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(sub.firstIndex) * sizeof(uint32_t)),
        static_cast<GLsizei>(count));
    ++stats_.drawCalls;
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
    DrawScene();
    Scene* scene = Scene::Active();
    if (scene) {
        glViewport(0, 0, frameWidth_, frameHeight_);
        stats_.drawCalls += gpu_->ui.Draw(*scene, frameWidth_, frameHeight_);
        stats_.uiQuads = gpu_->ui.quadCount();
    }
    glBindVertexArray(0);
    BuildNextSurface();
}

}  // namespace zv
