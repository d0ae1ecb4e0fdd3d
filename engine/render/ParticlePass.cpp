// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/core/Scene.h"
#include "engine/render/RendererGpu.h"
#include "engine/resources/Resources.h"

namespace zv {

// Builds a soft round texture and draws the active scene's particle systems as camera-facing
// quads. DrawParticles picks and orders the systems, writes all their quads into one vertex list
// while noting where each system's part ends, uploads that list once, then issues one draw per
// system. The lists it fills live in gpu_ and are cleared before reuse, so their contents hold for
// one call only.
std::shared_ptr<Texture> MakeSoftDot() {
    constexpr int SIZE = 64;
    std::vector<uint8_t> rgba(SIZE * SIZE * 4, 255);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / SIZE * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / SIZE * 2.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // The smoothstep curve eases the fade at both centre and rim. Halfway out, a is 0.5
            // and alpha becomes 0.25 * 2 * 255, stored as 127; in the corners d exceeds 1 and the
            // clamp makes them fully clear.
            rgba[static_cast<size_t>(y * SIZE + x) * 4 + 3] =
                static_cast<uint8_t>(a * a * (3.0f - 2.0f * a) * 255.0f);
        }
    }
    auto t = std::make_shared<Texture>(SIZE, SIZE, std::move(rgba));
    t->repeat = false;
    t->path = "soft dot";
    return t;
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
    // Lower sortingOrder draws first; among equals the farthest goes first, so nearer effects
    // blend over it. The stable sort keeps full ties in list order.
    std::stable_sort(systems.begin(), systems.end(), [&](ParticleSystem* a, ParticleSystem* b) {
        if (a->sortingOrder != b->sortingOrder)
            return a->sortingOrder < b->sortingOrder;
        return glm::length(a->transform().position() - cameraPosition) >
               glm::length(b->transform().position() - cameraPosition);
    });
    // A view rotation is orthonormal, so its transpose is its inverse, whose columns are the
    // camera's axes in world space.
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
        // Alpha blending depends on order, so the farthest particle must come first. Additive sums
        // do not, so the sort is skipped. Squared distances sort the same as distances.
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
        // Stores ends, not lengths: systems of 3 and 2 particles give 18 and 30, so the second
        // draws 12 vertices starting at 18.
        ranges.push_back(verts.size());
    }
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    // Particles are still tested against the depth buffer but do not write to it, or a near quad's
    // clear corners would hide particles drawn later behind it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    GlShader& shader = ParticleProgram();
    shader.Use();
    shader.Set("uViewProj", viewProj);
    shader.Set("uTex", 0);
    glBindVertexArray(gpu_->particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->particleVbo);
    StreamArrayBuffer(gpu_->particleBytes, verts.data(), verts.size() * sizeof(ParticleVertex));
    size_t first = 0;
    ParticleBlend blend = ParticleBlend::ALPHA;
    const Texture* bound = nullptr;
    for (size_t s = 0; s < systems.size(); ++s) {
        ParticleSystem* system = systems[s];
        // The first system must set the blend function even when it is ALPHA, since the starting
        // value of blend matches no GL call made here.
        if (s == 0 || system->blend != blend) {
            blend = system->blend;
            if (blend == ParticleBlend::ADDITIVE) {
                // The alpha factors GL_ZERO and GL_ONE leave the target's own alpha as it was;
                // only colour is added.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            } else {
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
        }
        std::shared_ptr<Texture> tex =
            system->texture.empty() ? nullptr : Resources::Load<Texture>(system->texture);
        // A texture that fails to load falls back to the soft dot just as an empty name does.
        const Texture* wanted = tex ? tex.get() : gpu_->softDot.get();
        if (wanted != bound) {
            BindTexture(wanted, 0);
            bound = wanted;
        }
        FirstDrawTimer firstDraw(NoteDraw(
            {PROGRAM_PARTICLE, blend == ParticleBlend::ADDITIVE ? DrawBlend::ADDITIVE : DrawBlend::ALPHA,
             DrawDepth::TEST, DrawCull::NONE, TextureKind(*wanted)}));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(ranges[s] - first));
        first = ranges[s];
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

}  // namespace zv
