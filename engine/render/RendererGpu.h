// SPDX-License-Identifier: MIT
// The renderer's insides, shared by the files that implement it:
//   Renderer.cpp       GPU state (shaders, buffers, default textures), one instanced draw, the frame
//   DrawList.cpp       what is drawn and in what order; batches for instancing (no GL)
//   ShadowPass.cpp     the main light's shadow map
//   ScenePass.cpp      sky and surfaces
//   ParticlePass.cpp   particles as camera-facing quads
//   FrameCapture.cpp   reading the frame back, screenshots
// Internal to engine/render.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/DrawState.h"
#include "engine/render/GlShader.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"

namespace zv {

// Per-object data of an instanced draw: model and normal matrices.
struct InstanceData {
    glm::mat4 model;
    glm::mat3 normal;
};

struct ShadowCaster {
    const Mesh* mesh;
    uint32_t subMesh;
    glm::mat4 model;
    bool operator==(const ShadowCaster& o) const {
        return mesh == o.mesh && subMesh == o.subMesh && model == o.model;
    }
};

// Faceting allowed on the mesh drawn for an object: one pixel on screen
// (a face's middle sinking that far leaves the outline within half a
// pixel), one texel in the shadow map, whose filtered edge hides more.
constexpr float SCREEN_ERROR_PIXELS = 1.0f;
constexpr float SHADOW_ERROR_TEXELS = 1.0f;

// A software rasteriser starts on queued draws only at a flush; handing
// it the first batches while the rest are still being prepared on this
// thread overlaps the two. Each flush begins a new pass over the
// framebuffer's tiles, so not after every batch.
constexpr int BATCHES_PER_FLUSH = 6;

inline float LargestScale(const glm::mat4& model) {
    return std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                     glm::length(glm::vec3(model[2]))});
}

struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// A round dot with a soft edge: the texture of particles that name none.
std::shared_ptr<Texture> MakeSoftDot();

inline glm::vec3 ToVec3(const glm::vec4& c) {
    return glm::vec3(c);
}

// Replaces the contents of the bound array buffer. Fresh storage each
// time (the old is dropped, "orphaned"): writing into storage that queued
// draws still read would make the driver wait for them to finish first.
void StreamArrayBuffer(size_t& capacity, const void* data, size_t bytes);

// What a surface shader variant includes; a bit set indexes Gpu::surface.
enum LitVariant : unsigned {
    TEXTURED = 1,
    SHADOWED = 2,
    GLOSSY = 4,
    LIT = 8,
    VARIANT_COUNT = 16,
};

struct Renderer::Gpu {
    uint64_t context = 0;
    GlShader surface[VARIANT_COUNT];
    // The variants not built yet (a bit per variant): built when first
    // drawn with, or by the warm-up (Renderer::WarmUp).
    uint32_t surfacesToBuild = 0;
    // The frame whose shared uniforms each variant last took.
    uint64_t surfaceFrame[VARIANT_COUNT] = {};
    uint64_t frame = 0;
    // Built on first use too.
    GlShader depth;
    GlShader sky;
    GlShader particle;
    bool depthBuilt = false;
    bool skyBuilt = false;
    bool particleBuilt = false;
    // The pipeline states drawn with so far, and the ones to draw out of
    // sight before play needs them (Renderer::WarmUp): every state of each
    // pass, with each texture kind the pass draws with or may (see
    // Renderer::EnsureGpu). warmNext: the next to look at.
    DrawStateLog drawStates;
    std::vector<DrawState> warmQueue;
    size_t warmNext = 0;
    // The states Prepare() draws: the queue's first ones.
    size_t warmFirst = 0;
    std::vector<uint8_t> surfaceKinds;
    std::vector<uint8_t> particleKinds;
    std::vector<uint8_t> uiKinds;
    // The smallest image of each texture kind, for the warm-up's draws.
    std::vector<std::pair<uint8_t, std::shared_ptr<Texture>>> kindTextures;
    // The warm-up's triangle, drawn through vertex arrays in both of the
    // ways Mesa binds a vertex array's buffers (see Renderer::WarmUp).
    std::shared_ptr<Mesh> warmMesh;
    GLuint warmFreshVao = 0;
    int warmFreshDraws = 0;
    int warmDynamicDraws = 0;
    GLuint emptyVao = 0;
    GLuint shadowFbo = 0;
    GLuint shadowDepth = 0;
    int shadowSize = 0;
    // What the shadow map holds now; it is drawn again only when this changes.
    std::vector<ShadowCaster> shadowCasters;
    glm::mat4 shadowLightViewProj{0.0f};
    bool shadowValid = false;
    GLuint particleVao = 0;
    GLuint particleVbo = 0;
    size_t particleBytes = 0;
    GLuint instanceVbo = 0;
    size_t instanceBytes = 0;
    std::vector<InstanceData> instances;
    // This frame's outlines; reused frame to frame.
    std::vector<OutlineItem> outlines;
    std::vector<uint8_t> mirrored;
    std::shared_ptr<Texture> white;
    std::shared_ptr<Texture> softDot;
    std::shared_ptr<Material> defaultMaterial;
    UiRenderer ui;
    // Every system's quads of a frame, uploaded at once; reused frame to frame.
    std::vector<ParticleVertex> particleVertices;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<std::pair<float, const Particle*>> particleOrder;
    std::vector<size_t> particleRanges;

    ~Gpu() {
        if (context == 0 || context != GpuContext::Current())
            return;
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &particleVao);
        glDeleteBuffers(1, &particleVbo);
        glDeleteBuffers(1, &instanceVbo);
        if (warmFreshVao)
            glDeleteVertexArrays(1, &warmFreshVao);
        if (shadowFbo)
            glDeleteFramebuffers(1, &shadowFbo);
        if (shadowDepth)
            glDeleteTextures(1, &shadowDepth);
    }
};

}  // namespace zv
