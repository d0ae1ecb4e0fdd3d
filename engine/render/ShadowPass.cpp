// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererGpu.h"

namespace zv {

void Renderer::EnsureShadowTarget() {
    int size = std::clamp(shadowMapSize, 256, 4096);
    if (gpu_->shadowSize != size) {
        if (!gpu_->shadowFbo)
            glGenFramebuffers(1, &gpu_->shadowFbo);
        if (!gpu_->shadowDepth)
            glGenTextures(1, &gpu_->shadowDepth);
        glBindTexture(GL_TEXTURE_2D, gpu_->shadowDepth);
#ifdef __EMSCRIPTEN__
        // WebGL 2 takes a 24-bit depth texture as unsigned integers only and
        // has no border colour: the map's edge texels stretch past it (the
        // map covers every caster, so only empty ground lies beyond).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Past the map's edge lies full depth: nothing casts there.
        const GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
#endif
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
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gpu_->shadowSize = size;
        gpu_->shadowValid = false;
    }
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

    EnsureShadowTarget();
    int size = gpu_->shadowSize;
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
    // The same state as every pass that tests depth, so the driver builds
    // one program for the map whichever frame draws it first.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    GlShader& depth = DepthProgram();
    depth.Use();
    depth.Set("uLightViewProj", lightViewProj);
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
        FirstDrawTimer firstDraw(
            NoteDraw({PROGRAM_DEPTH, DrawBlend::NONE, DrawDepth::WRITE, DrawCull::NONE, 0}));
        DrawMesh(*casters[first].mesh, casters[first].subMesh, i, end - i);
        i = end;
    }
    gpu_->shadowCasters = std::move(casters);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The map rasterises while the frame's batches are prepared.
    glFlush();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace zv
