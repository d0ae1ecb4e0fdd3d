#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlShader.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {

// The surface shader comes in variants chosen per material (see
// LitVariant): a software rasteriser runs every instruction for every
// pixel, branches included, so what a surface does not need is left out
// of its program rather than skipped at run time. Each variant is this
// source after a "#version" line and its "#define"s.
const char* LIT_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uST;
#ifdef LIT
uniform vec3 uCameraPos;
out vec3 vToCamera;
out vec3 vNormal;
#endif
#ifdef SHADOWED
// Light clip space already scaled to shadow-map texture coordinates.
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vShadow;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
#ifdef LIT
    vec3 normal = normalize(aNormalMatrix * aNormal);
    vNormal = normal;
    vToCamera = uCameraPos - world.xyz;
#endif
#ifdef SHADOWED
    // The light is directional, its projection orthographic: no divide by w.
    vShadow = (uShadowMatrix * vec4(world.xyz + normal * uNormalOffset, 1.0)).xyz;
#endif
#ifdef TEXTURED
    vUv = aUv * uST.xy + uST.zw;
#endif
    gl_Position = uViewProj * world;
}
)";

const char* LIT_FRAGMENT = R"(
uniform vec4 uColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
#ifdef LIT
in vec3 vToCamera;
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
#endif
#ifdef GLOSSY
uniform float uGloss;
// The highlight exponent over ln 2, for exp2.
uniform float uSpecularPower;
#endif
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;
#endif
out vec4 fragColor;

#ifdef SHADOWED
float Shadow() {
    // Each tap is filtered between four texels by the sampler; outside the
    // map its border reads as lit. Four taps on a rotated grid: a soft edge
    // a few texels wide.
    float s = texture(uShadowMap, vec3(vShadow.xy + vec2(-0.6, -1.4) * uShadowTexel, vShadow.z));
    s += texture(uShadowMap, vec3(vShadow.xy + vec2(1.4, -0.6) * uShadowTexel, vShadow.z));
    s += texture(uShadowMap, vec3(vShadow.xy + vec2(0.6, 1.4) * uShadowTexel, vShadow.z));
    s += texture(uShadowMap, vec3(vShadow.xy + vec2(-1.4, 0.6) * uShadowTexel, vShadow.z));
    return s * 0.25;
}
#endif

void main() {
#ifdef TEXTURED
    vec4 albedo = texture(uMainTex, vUv) * uColor;
#else
    vec4 albedo = uColor;
#endif
#ifndef LIT
    fragColor = albedo;
#else
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    vec3 v = normalize(vToCamera);
    float ndl = dot(n, l);
    float diffuse = clamp(ndl * 0.85 + 0.15, 0.0, 1.0);
#ifdef SHADOWED
    float lit = mix(1.0, Shadow(), uShadowStrength * smoothstep(-0.1, 0.2, ndl));
#else
    float lit = 1.0;
#endif
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * 0.22;
    vec3 color = albedo.rgb * (ambient + uLightColor * diffuse * lit + uAmbientSky * rim);
#ifdef GLOSSY
    // exp2(k (x - 1)) follows pow(x, k ln 2) closely where a highlight shows,
    // for one exp2 instead of a log2 and an exp2.
    vec3 h = normalize(l + v);
    float specular = exp2(uSpecularPower * (max(dot(n, h), 0.0) - 1.0)) * uGloss * step(0.0, ndl);
    color += uLightColor * specular * 0.5 * lit;
#endif
    fragColor = vec4(color, albedo.a);
#endif
}
)";

const char* DEPTH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";

const char* DEPTH_FRAGMENT = R"(#version 330 core
void main() {}
)";

const char* SKY_VERTEX = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A vertical gradient across the screen, _Color3 at the bottom to _Color2
// at the top, so both colours show whatever way the camera looks.
const char* SKY_FRAGMENT = R"(#version 330 core
in vec2 vNdc;
uniform vec4 uTop;
uniform vec4 uBottom;
uniform vec4 uTint;
out vec4 fragColor;
void main() {
    float t = smoothstep(0.0, 1.0, vNdc.y * 0.5 + 0.5);
    fragColor = mix(uBottom, uTop, t) * uTint;
}
)";

const char* PARTICLE_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* PARTICLE_FRAGMENT = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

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

float LargestScale(const glm::mat4& model) {
    return std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                     glm::length(glm::vec3(model[2]))});
}

struct ParticleVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

std::shared_ptr<Texture> MakeSoftDot() {
    constexpr int SIZE = 64;
    std::vector<uint8_t> rgba(SIZE * SIZE * 4, 255);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / SIZE * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / SIZE * 2.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            rgba[static_cast<size_t>(y * SIZE + x) * 4 + 3] =
                static_cast<uint8_t>(a * a * (3.0f - 2.0f * a) * 255.0f);
        }
    }
    auto t = std::make_shared<Texture>(SIZE, SIZE, std::move(rgba));
    t->repeat = false;
    t->path = "soft dot";
    return t;
}

glm::vec3 ToVec3(const glm::vec4& c) {
    return glm::vec3(c);
}

// Replaces the contents of the bound array buffer. Fresh storage each
// time (the old is dropped, "orphaned"): writing into storage that queued
// draws still read would make the driver wait for them to finish first.
void StreamArrayBuffer(size_t& capacity, const void* data, size_t bytes) {
    if (bytes > capacity)
        capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// What a surface shader variant includes; a bit set indexes Gpu::surface.
enum LitVariant : unsigned {
    TEXTURED = 1,
    SHADOWED = 2,
    GLOSSY = 4,
    LIT = 8,
    VARIANT_COUNT = 16,
};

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

struct Renderer::Gpu {
    uint64_t context = 0;
    GlShader surface[VARIANT_COUNT];
    // The frame whose shared uniforms each variant last took.
    uint64_t surfaceFrame[VARIANT_COUNT] = {};
    uint64_t frame = 0;
    GlShader depth;
    GlShader sky;
    GlShader particle;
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
        if (shadowFbo)
            glDeleteFramebuffers(1, &shadowFbo);
        if (shadowDepth)
            glDeleteTextures(1, &shadowDepth);
    }
};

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
    for (unsigned v = 0; v < VARIANT_COUNT; ++v) {
        if (IsBuiltVariant(v)) {
            ok = gpu_->surface[v].Build(VariantName(v), VariantSource(v, LIT_VERTEX).c_str(),
                                        VariantSource(v, LIT_FRAGMENT).c_str()) &&
                 ok;
        }
    }
    ok = gpu_->depth.Build("shadow", DEPTH_VERTEX, DEPTH_FRAGMENT) && ok;
    ok = gpu_->sky.Build("sky", SKY_VERTEX, SKY_FRAGMENT) && ok;
    ok = gpu_->particle.Build("particle", PARTICLE_VERTEX, PARTICLE_FRAGMENT) && ok;
    glGenVertexArrays(1, &gpu_->emptyVao);
    glGenVertexArrays(1, &gpu_->particleVao);
    glGenBuffers(1, &gpu_->particleVbo);
    glGenBuffers(1, &gpu_->instanceVbo);
    glBindVertexArray(gpu_->particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->particleVbo);
    auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);
    gpu_->white = std::make_shared<Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    gpu_->softDot = MakeSoftDot();
    gpu_->defaultMaterial = std::make_shared<Material>();
    if (!ok)
        Log::Error("Renderer: shaders failed to build; nothing will be drawn");
    return ok;
}

std::vector<DrawItem> Renderer::BuildDrawList(const Scene& scene, const glm::vec3& cameraPosition) {
    static const Material fallback;
    std::vector<DrawItem> items;
    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!r->isActiveAndEnabled())
            continue;
        MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!filter)
            continue;
        std::shared_ptr<Mesh> mesh = filter->sharedMesh();
        if (!mesh || mesh->indices.empty())
            continue;
        glm::vec3 center = r->transform().TransformPoint((mesh->boundsMin + mesh->boundsMax) * 0.5f);
        glm::vec3 d = center - cameraPosition;
        for (uint32_t i = 0; i < mesh->subMeshes.size(); ++i) {
            const Material* m = &fallback;
            if (!r->sharedMaterials.empty()) {
                const auto& slot = r->sharedMaterials[std::min<size_t>(i, r->sharedMaterials.size() - 1)];
                if (slot)
                    m = slot.get();
            }
            items.push_back({r, mesh.get(), i, m, m->renderQueue, glm::dot(d, d)});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue)
            return a.queue < b.queue;
        bool at = a.material->IsTransparent();
        bool bt = b.material->IsTransparent();
        if (at && bt)
            return a.distance2 > b.distance2;
        return false;
    });
    return items;
}

void Renderer::GroupForInstancing(std::vector<DrawItem>& items) {
    // Within one queue the depth buffer makes the order of opaque items
    // invisible, so items sharing a material and mesh draw as one instanced
    // call, and the calls go nearest first: what they hide fails the depth
    // test before it is shaded. "Nearest" goes by an item's far side, so a
    // floor under everything draws after what stands on it. Transparent
    // items of the queue follow, back to front, blending over all of them.
    std::vector<DrawItem> out;
    out.reserve(items.size());
    auto farSide = [](const DrawItem& item) {
        float scale = LargestScale(item.renderer->transform().localToWorldMatrix());
        return std::sqrt(item.distance2) +
               glm::length(item.mesh->boundsMax - item.mesh->boundsMin) * 0.5f * scale;
    };
    struct Batch {
        float nearest;
        std::vector<std::pair<float, size_t>> members;
    };
    std::vector<Batch> batches;
    std::vector<DrawItem> blended;
    for (size_t start = 0; start < items.size();) {
        size_t end = start + 1;
        while (end < items.size() && items[end].queue == items[start].queue)
            ++end;
        std::vector<bool> taken(end - start, false);
        batches.clear();
        blended.clear();
        for (size_t i = start; i < end; ++i) {
            if (taken[i - start])
                continue;
            if (items[i].material->IsTransparent()) {
                blended.push_back(items[i]);
                continue;
            }
            Batch& batch = batches.emplace_back();
            for (size_t j = i; j < end; ++j) {
                if (taken[j - start] || items[j].material != items[i].material ||
                    items[j].mesh != items[i].mesh || items[j].subMesh != items[i].subMesh) {
                    continue;
                }
                taken[j - start] = true;
                batch.members.emplace_back(farSide(items[j]), j);
            }
            std::stable_sort(batch.members.begin(), batch.members.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            batch.nearest = batch.members.front().first;
        }
        std::stable_sort(batches.begin(), batches.end(),
                         [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
        for (const Batch& batch : batches) {
            for (const auto& member : batch.members)
                out.push_back(items[member.second]);
        }
        std::stable_sort(blended.begin(), blended.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.distance2 > b.distance2; });
        out.insert(out.end(), blended.begin(), blended.end());
        start = end;
    }
    items.swap(out);
}

void Renderer::DrawMesh(const Mesh& mesh, uint32_t subMesh, size_t firstInstance, size_t count) {
    GLuint vao = GpuContext::MeshArray(mesh);
    const SubMesh& sub = mesh.subMeshes[subMesh];
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->instanceVbo);
    auto stride = static_cast<GLsizei>(sizeof(InstanceData));
    size_t base = firstInstance * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(
            3 + c, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + c, 1);
    }
    for (GLuint c = 0; c < 3; ++c) {
        glEnableVertexAttribArray(7 + c);
        glVertexAttribPointer(
            7 + c, 3, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(InstanceData, normal) + c * sizeof(glm::vec3)));
        glVertexAttribDivisor(7 + c, 1);
    }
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
}

void Renderer::DrawShadowMap(const std::vector<DrawItem>& items, const glm::vec3& lightDir,
                             glm::mat4& lightViewProj) {
    glm::vec3 lo(1e30f);
    glm::vec3 hi(-1e30f);
    for (const DrawItem& item : items) {
        if (!item.renderer->castShadows || item.material->shader == "unlit" || item.material->shader == "sky")
            continue;
        glm::mat4 model = item.renderer->transform().localToWorldMatrix();
        for (int c = 0; c < 8; ++c) {
            glm::vec3 corner((c & 1) ? item.mesh->boundsMax.x : item.mesh->boundsMin.x,
                             (c & 2) ? item.mesh->boundsMax.y : item.mesh->boundsMin.y,
                             (c & 4) ? item.mesh->boundsMax.z : item.mesh->boundsMin.z);
            glm::vec3 w = glm::vec3(model * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
    }
    if (lo.x > hi.x) {
        lightViewProj = glm::mat4(0.0f);
        return;
    }
    // Big scenes keep a sharp map near the middle rather than a blurry one everywhere.
    constexpr float MAX_RADIUS = 40.0f;
    glm::vec3 center = (lo + hi) * 0.5f;
    float radius = std::min(glm::length(hi - lo) * 0.5f + 0.5f, MAX_RADIUS);
    glm::vec3 up = std::abs(lightDir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAt(center - lightDir * radius * 2.0f, center, up);
    glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
    lightViewProj = proj * view;

    int size = std::clamp(shadowMapSize, 256, 4096);
    if (gpu_->shadowSize != size) {
        if (!gpu_->shadowFbo)
            glGenFramebuffers(1, &gpu_->shadowFbo);
        if (!gpu_->shadowDepth)
            glGenTextures(1, &gpu_->shadowDepth);
        glBindTexture(GL_TEXTURE_2D, gpu_->shadowDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Past the map's edge lies full depth: nothing casts there.
        const GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, gpu_->shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gpu_->shadowDepth, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Warning("Renderer: no shadow map framebuffer; drawing without shadows");
            shadows = false;
        }
        gpu_->shadowSize = size;
        gpu_->shadowValid = false;
    }
    auto casts = [](const DrawItem& item) {
        return item.renderer->castShadows && !item.material->IsTransparent() &&
               item.material->shader != "unlit" && item.material->shader != "sky";
    };
    float texelWorld = 2.0f * radius / static_cast<float>(size);
    std::vector<ShadowCaster> casters;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!casts(items[i]))
            continue;
        const glm::mat4& model = gpu_->instances[i].model;
        float allowed = SHADOW_ERROR_TEXELS * texelWorld / std::max(LargestScale(model), 1e-6f);
        casters.push_back({&items[i].mesh->Detail(allowed), items[i].subMesh, model});
    }
    // Casters and light standing still leave the map as it was.
    if (gpu_->shadowValid && casters == gpu_->shadowCasters && lightViewProj == gpu_->shadowLightViewProj) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    gpu_->shadowValid = true;
    gpu_->shadowLightViewProj = lightViewProj;
    glBindFramebuffer(GL_FRAMEBUFFER, gpu_->shadowFbo);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    gpu_->depth.Use();
    gpu_->depth.Set("uLightViewProj", lightViewProj);
    // Casters keep their places in the instance buffer: a run of neighbours
    // sharing a mesh draws as one instanced call.
    size_t caster = 0;
    for (size_t i = 0; i < items.size();) {
        if (!casts(items[i])) {
            ++i;
            continue;
        }
        size_t first = caster;
        size_t end = i + 1;
        ++caster;
        while (end < items.size() && casts(items[end]) && casters[caster].mesh == casters[first].mesh &&
               casters[caster].subMesh == casters[first].subMesh) {
            ++end;
            ++caster;
        }
        DrawMesh(*casters[first].mesh, casters[first].subMesh, i, end - i);
        i = end;
    }
    gpu_->shadowCasters = std::move(casters);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The map rasterises while the frame's batches are prepared.
    glFlush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawSky(const glm::mat4&, const glm::vec3&, const Material& sky) {
    // At the far plane: only pixels nothing has covered yet pass.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    gpu_->sky.Use();
    gpu_->sky.Set("uTop", sky.color2);
    gpu_->sky.Set("uBottom", sky.color3);
    gpu_->sky.Set("uTint", sky.color);
    glBindVertexArray(gpu_->emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

void Renderer::DrawScene() {
    Scene* scene = Scene::Active();
    Camera* camera = Camera::main();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frameWidth_, frameHeight_);
    glDepthMask(GL_TRUE);
    if (!scene || !camera) {
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const RenderSettings* settings = RenderSettings::Current();
    if (!settings)
        settings = &RenderSettings::Defaults();
    glm::vec4 bg = camera->backgroundColor;
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glm::vec3 camPos = camera->transform().position();
    glm::mat4 view = camera->ViewMatrix();
    glm::mat4 viewProj = camera->ProjectionMatrix() * view;
    std::vector<DrawItem> items = BuildDrawList(*scene, camPos);
    // Pixels covered by one unit of length one unit in front of the camera.
    float pixelsPerUnit = static_cast<float>(frameHeight_) * 0.5f /
                          std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    for (DrawItem& item : items) {
        if (!item.mesh->coarser)
            continue;
        glm::mat4 model = item.renderer->transform().localToWorldMatrix();
        float scale = std::max(LargestScale(model), 1e-6f);
        float reach = glm::length(item.mesh->boundsMax - item.mesh->boundsMin) * 0.5f * scale;
        float distance = std::sqrt(item.distance2) - reach;
        if (distance > camera->nearClipPlane)
            item.mesh = &item.mesh->Detail(SCREEN_ERROR_PIXELS * distance / pixelsPerUnit / scale);
    }
    GroupForInstancing(items);
    stats_.meshes = static_cast<int>(items.size());
    gpu_->instances.resize(items.size());
    gpu_->mirrored.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        glm::mat4 model = items[i].renderer->transform().localToWorldMatrix();
        gpu_->instances[i] = {model, glm::transpose(glm::inverse(glm::mat3(model)))};
        gpu_->mirrored[i] = glm::determinant(glm::mat3(model)) < 0.0f ? 1 : 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->instanceVbo);
    StreamArrayBuffer(gpu_->instanceBytes, gpu_->instances.data(),
                      std::max<size_t>(gpu_->instances.size(), 1) * sizeof(InstanceData));

    Light* light = Light::main();
    glm::vec3 lightDir =
        light ? glm::normalize(light->transform().forward()) : glm::normalize(glm::vec3(-0.3f, -1.0f, 0.45f));
    glm::vec3 lightColor = light ? ToVec3(light->color) * light->intensity : glm::vec3(0.8f, 0.78f, 0.74f);
    float shadowStrength = light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.4f;
    glm::mat4 lightViewProj(0.0f);
    bool useShadows = shadows && shadowStrength > 0.0f;
    if (useShadows) {
        DrawShadowMap(items, lightDir, lightViewProj);
        useShadows = shadows && lightViewProj != glm::mat4(0.0f);
        glViewport(0, 0, frameWidth_, frameHeight_);
    }

    // The sky goes in after the opaque surfaces, so it shades only what
    // they leave uncovered; before the first transparent one, which must
    // blend over it. Transparent items drawn before opaque ones would be
    // covered by it, so then it goes first.
    bool skyPending = !camera->clearToColor && settings->skybox;
    size_t skyAt = items.size();
    for (size_t i = 0; i < items.size() && skyAt == items.size(); ++i) {
        if (items[i].material->IsTransparent())
            skyAt = i;
    }
    for (size_t i = skyAt; i < items.size(); ++i) {
        if (!items[i].material->IsTransparent() && items[i].material->shader != "sky")
            skyAt = 0;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The camera's view mirrors z, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    float texel = 1.0f / static_cast<float>(std::max(gpu_->shadowSize, 1));
    float worldTexel = useShadows ? 2.0f / std::max(std::abs(lightViewProj[0][0]), 1e-6f) * texel : 0.0f;
    // Light clip space [-1, 1] to the shadow map's [0, 1] texture and depth range.
    glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    glm::mat4 shadowMatrix = toTexture * lightViewProj;
    ++gpu_->frame;
    auto useSurface = [&](unsigned variant) -> GlShader& {
        GlShader& shader = gpu_->surface[variant];
        shader.Use();
        if (gpu_->surfaceFrame[variant] == gpu_->frame)
            return shader;
        gpu_->surfaceFrame[variant] = gpu_->frame;
        shader.Set("uViewProj", viewProj);
        shader.Set("uShadowMatrix", shadowMatrix);
        shader.Set("uLightDir", lightDir);
        shader.Set("uLightColor", lightColor);
        shader.Set("uShadowStrength", shadowStrength);
        shader.Set("uAmbientSky", ToVec3(settings->ambientColor));
        shader.Set("uAmbientGround", ToVec3(settings->ambientGroundColor));
        shader.Set("uCameraPos", camPos);
        shader.Set("uMainTex", 0);
        shader.Set("uShadowMap", 1);
        shader.Set("uShadowTexel", texel);
        shader.Set("uNormalOffset", worldTexel * 1.5f);
        return shader;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, useShadows ? gpu_->shadowDepth : 0);

    const Texture* boundTexture = nullptr;
    bool first = true;
    bool blending = false;
    int frontFace = GL_CW;
    int batches = 0;
    glEnable(GL_CULL_FACE);
    auto sameBatch = [&](size_t a, size_t b) {
        return items[a].material == items[b].material && items[a].mesh == items[b].mesh &&
               items[a].subMesh == items[b].subMesh && gpu_->mirrored[a] == gpu_->mirrored[b] &&
               items[a].renderer->receiveShadows == items[b].renderer->receiveShadows;
    };
    for (size_t i = 0; i < items.size();) {
        const DrawItem& item = items[i];
        const Material& m = *item.material;
        size_t end = i + 1;
        while (end < items.size() && sameBatch(i, end))
            ++end;
        if (skyPending && i >= skyAt) {
            DrawSky(viewProj, camPos, *settings->skybox);
            glEnable(GL_CULL_FACE);
            glDepthMask(blending ? GL_FALSE : GL_TRUE);
            skyPending = false;
        }
        if (m.shader == "sky") {
            i = end;
            continue;
        }
        bool transparent = m.IsTransparent();
        if (first || transparent != blending) {
            blending = transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            first = false;
        }
        // A mirrored (negative) scale turns the winding round.
        int wantedFace = gpu_->mirrored[i] ? GL_CCW : GL_CW;
        if (wantedFace != frontFace) {
            glFrontFace(static_cast<GLenum>(wantedFace));
            frontFace = wantedFace;
        }
        std::shared_ptr<Texture> tex = m.mainTexture();
        unsigned variant = tex ? TEXTURED : 0u;
        if (m.shader != "unlit") {
            variant |= LIT;
            if (useShadows && item.renderer->receiveShadows)
                variant |= SHADOWED;
            if (m.glossiness > 0.0f)
                variant |= GLOSSY;
        }
        GlShader& surface = useSurface(variant);
        surface.Set("uColor", m.color);
        if (tex) {
            surface.Set("uST", glm::vec4(m.textureScale, m.textureOffset));
            if (tex.get() != boundTexture) {
                BindTexture(tex.get(), 0);
                boundTexture = tex.get();
            }
        }
        if (variant & GLOSSY) {
            float gloss = std::min(m.glossiness, 1.0f);
            surface.Set("uGloss", gloss);
            surface.Set("uSpecularPower", (12.0f + 78.0f * gloss) / std::log(2.0f));
        }
        DrawMesh(*item.mesh, item.subMesh, i, end - i);
        if (++batches % BATCHES_PER_FLUSH == 0)
            glFlush();
        i = end;
    }
    if (skyPending)
        DrawSky(viewProj, camPos, *settings->skybox);
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    DrawParticles(view, viewProj, camPos);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::DrawParticles(const glm::mat4& view, const glm::mat4& viewProj,
                             const glm::vec3& cameraPosition) {
    Scene* scene = Scene::Active();
    ParticleSimulation* sim = scene ? scene->FindSystem<ParticleSimulation>() : nullptr;
    if (!sim)
        return;
    std::vector<ParticleSystem*>& systems = gpu_->particleSystems;
    systems.clear();
    for (ParticleSystem* p : sim->systems()) {
        if (p->isActiveAndEnabled() && p->particleCount() > 0)
            systems.push_back(p);
    }
    if (systems.empty())
        return;
    std::stable_sort(systems.begin(), systems.end(), [&](ParticleSystem* a, ParticleSystem* b) {
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        return glm::length(a->transform().position() - cameraPosition) >
               glm::length(b->transform().position() - cameraPosition);
    });
    glm::mat3 camRot = glm::transpose(glm::mat3(view));
    glm::vec3 right = camRot[0];
    glm::vec3 up = camRot[1];
    auto& verts = gpu_->particleVertices;
    auto& order = gpu_->particleOrder;
    auto& ranges = gpu_->particleRanges;
    verts.clear();
    ranges.clear();
    for (ParticleSystem* system : systems) {
        order.clear();
        for (const Particle& p : system->particles()) {
            glm::vec3 d = system->WorldPosition(p) - cameraPosition;
            order.emplace_back(glm::dot(d, d), &p);
        }
        if (system->blend == ParticleBlend::ALPHA) {
            std::sort(order.begin(), order.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
        }
        for (const auto& [distance2, p] : order) {
            glm::vec3 c = system->WorldPosition(*p);
            float half = system->SizeOf(*p) * 0.5f;
            glm::vec4 color = system->ColorOf(*p);
            float cs = std::cos(p->rotation);
            float sn = std::sin(p->rotation);
            glm::vec3 r = (right * cs + up * sn) * half;
            glm::vec3 u = (up * cs - right * sn) * half;
            ParticleVertex a{c - r - u, {0, 0}, color};
            ParticleVertex b{c - r + u, {0, 1}, color};
            ParticleVertex d{c + r + u, {1, 1}, color};
            ParticleVertex e{c + r - u, {1, 0}, color};
            verts.insert(verts.end(), {a, b, d, a, d, e});
        }
        stats_.particles += static_cast<int>(order.size());
        ranges.push_back(verts.size());
    }
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    gpu_->particle.Use();
    gpu_->particle.Set("uViewProj", viewProj);
    gpu_->particle.Set("uTex", 0);
    glBindVertexArray(gpu_->particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->particleVbo);
    StreamArrayBuffer(gpu_->particleBytes, verts.data(), verts.size() * sizeof(ParticleVertex));
    size_t first = 0;
    ParticleBlend blend = ParticleBlend::ALPHA;
    const Texture* bound = nullptr;
    for (size_t s = 0; s < systems.size(); ++s) {
        ParticleSystem* system = systems[s];
        if (s == 0 || system->blend != blend) {
            blend = system->blend;
            if (blend == ParticleBlend::ADDITIVE) {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        std::shared_ptr<Texture> tex =
            system->texture.empty() ? nullptr : Resources::Load<Texture>(system->texture);
        const Texture* wanted = tex ? tex.get() : gpu_->softDot.get();
        if (wanted != bound) {
            BindTexture(wanted, 0);
            bound = wanted;
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(ranges[s] - first));
        first = ranges[s];
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!gpu_ || gpu_->context != GpuContext::Current() || frameWidth_ <= 0)
        return false;
    width = frameWidth_;
    height = frameHeight_;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

bool Renderer::WriteScreenshot(const std::string& file) const {
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
    if (!ReadFrame(rgba, w, h)) {
        Log::Error("Renderer: no drawn frame to write to ", file);
        return false;
    }
    if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Renderer: cannot write ", file);
        return false;
    }
    Log::Info("Renderer: wrote ", w, "x", h, " screenshot to ", file);
    return true;
}

}  // namespace zv
