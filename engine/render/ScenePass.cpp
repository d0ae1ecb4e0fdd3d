// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererGpu.h"

namespace zv {

namespace {

// The haze of a frame: depth in front of the camera as a plane (xyz, w)
// and where it starts and how thick it is (none without a sky).
struct Haze {
    // For a world point p, dot(plane, vec4(p, 1)) is its depth along the view axis.
    glm::vec4 plane{0.0f};
    glm::vec2 range{0.0f};
    glm::vec3 colour{0.0f};
};

// Gives an all-zero Haze when there is no sky or no density, so callers can pass the result on
// without a check. The negated comparison also turns a NaN density into no haze.
Haze HazeOf(const Camera& camera, const RenderSettings& settings) {
    Haze haze;
    if (!settings.skybox || !(settings.hazeDensity > 0.0f))
        return haze;
    glm::vec3 forward = glm::normalize(camera.transform().forward());
    // w takes off the eye's own depth. With the eye at (0, 0, -10) looking along +z the plane is
    // (0, 0, 1, 10), and a point at z = 5 gets depth 15.
    haze.plane = glm::vec4(forward, -glm::dot(forward, camera.transform().position()));
    haze.range = {settings.hazeNear, settings.hazeDensity};
    // The same two colours that DrawSky passes as uBottom and uTint, so hazed surfaces and the
    // lower sky must change together.
    haze.colour = glm::vec3(settings.skybox->color3 * settings.skybox->color);
    return haze;
}

// The lowest row (0 at the bottom, 1 at the top) of the line on the ground
// where the haze starts (without haze, the horizon), or 0 when the ground
// does not meet it in front. Below it the sky pass would paint the
// camera's background colour, which the clear has left there already.
float HazeRow(const glm::mat4& viewProj, const Camera& camera, const RenderSettings& settings) {
    // Finds the ground point straight ahead whose view depth is the haze's start, then projects it
    // and two points beside it to see how low the line comes on screen.
    glm::vec3 eye = camera.transform().position();
    glm::vec3 forward = glm::normalize(camera.transform().forward());
    glm::vec3 level(forward.x, 0.0f, forward.z);
    float along = glm::length(level);
    float drop = settings.groundHeight - eye.y;
    // Looking straight up or down leaves no heading to follow, and a camera at or below the ground
    // never sees its top side. Both give 0, which makes DrawSky cover the whole frame.
    if (along < 1e-3f || drop >= 0.0f)
        return 0.0f;
    level /= along;
    // On the ground, straight ahead, at the haze's start; the line runs across.
    float start = settings.hazeDensity > 0.0f ? settings.hazeNear : 1e5f;
    // Solves forward.y * drop + s * dot(forward, level) = start for s. For an eye 10 above the
    // ground, pitched 30 degrees down, and a start of 50: (50 - 5) / 0.866 = 52 units along the
    // ground. The divisor equals `along`, so the test above also keeps it from zero.
    float s = (start - forward.y * drop) / glm::dot(forward, level);
    glm::vec3 at = eye + glm::vec3(0.0f, drop, 0.0f) + level * s;
    glm::vec3 across(-level.z, 0.0f, level.x);
    float row = 1.0f;
    // A rolled camera tilts the line across the screen, so points 100 units to either side are
    // tried as well and the lowest row wins.
    for (float side : {-1.0f, 0.0f, 1.0f}) {
        glm::vec4 clip = viewProj * glm::vec4(at + across * (side * 100.0f), 1.0f);
        // At or behind the eye the division by w would blow up or flip the sign, so fall back to
        // the whole frame.
        if (clip.w <= 1e-4f)
            return 0.0f;
        // Maps clip space [-1, 1] to [0, 1]: -0.2 becomes row 0.4. As `row` starts at 1, a line
        // above the top edge leaves 1, meaning there is no sky to draw.
        row = std::min(row, clip.y / clip.w * 0.5f + 0.5f);
    }
    return std::clamp(row, 0.0f, 1.0f);
}

}  // namespace

// Needs settings.skybox to be set. It leaves blending and culling off and depth writes on, so a
// caller in the middle of its own draws must put its state back afterwards.
void Renderer::DrawSky(const glm::mat4& viewProj, const Camera& camera, const RenderSettings& settings,
                       const glm::vec3& lightDir) {
    const Material& sky = *settings.skybox;
    // At the far plane: only pixels nothing has covered yet pass.
    glEnable(GL_DEPTH_TEST);
    // Cleared depth is the far plane's own value, so GL_LESS would reject the sky everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    GlShader& shader = SkyProgram();
    shader.Use();
    shader.Set("uTop", sky.color2);
    shader.Set("uBottom", sky.color3);
    shader.Set("uTint", sky.color);
    // y holds the ground's height and w tells the shader whether there is a ground. The uniforms
    // in the block below are set only when w is 1.
    shader.Set("uGround", glm::vec4(0.0f, settings.groundHeight, 0.0f, settings.ground ? 1.0f : 0.0f));
    if (settings.ground) {
        Haze haze = HazeOf(camera, settings);
        shader.Set("uGroundColor", camera.backgroundColor);
        shader.Set("uInverseViewProj", glm::inverse(viewProj));
        shader.Set("uCameraPos", camera.transform().position());
        // lightDir is the way the light travels; negated, it points at the sun.
        shader.Set("uSunDir", -lightDir);
        shader.Set("uHazePlane", haze.plane);
        shader.Set("uHaze", haze.range);
    }
    float from = settings.ground ? HazeRow(viewProj, camera, settings) : 0.0f;
    // The line lies at or above the top edge, so the clear colour already fills what the sky would
    // cover. Depth writes still have to come back on before leaving.
    if (from >= 1.0f) {
        glDepthMask(GL_TRUE);
        return;
    }
    // A row or two of slack below the line.
    int bottom = std::max(static_cast<int>(from * static_cast<float>(frameHeight_)) - 2, 0);
    // With 1080 rows and `from` at 0.5, bottom is 540 - 2 = 538 and the scissor keeps the upper
    // 542 rows.
    if (bottom > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, bottom, frameWidth_, frameHeight_ - bottom);
    }
    // The core profile refuses to draw without a vertex array bound, even when no attributes are
    // read.
    glBindVertexArray(gpu_->emptyVao);
    {
        // The state named here must match the GL state set above, since it is what gets logged as
        // drawn with. The braces end the timer right after the draw.
        FirstDrawTimer first(NoteDraw({PROGRAM_SKY, DrawBlend::NONE, DrawDepth::TEST, DrawCull::NONE, 0}));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    ++stats_.drawCalls;
    // glClear obeys the scissor, so leaving it on would cut the next clear short.
    if (bottom > 0)
        glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
}

// Everything up to the shadow pass prepares data by item index; the loop then draws runs of equal
// items, fitting outlines and sky in between. Needs gpu_ and the frame size to be set already.
void Renderer::DrawScene() {
    Scene* scene = Scene::Active();
    Camera* camera = Camera::main();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, frameWidth_, frameHeight_);
    // glClear leaves the depth buffer alone while depth writes are masked off.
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
    // Swaps in coarser meshes where the error stays within SCREEN_ERROR_PIXELS. This has to come
    // before grouping, because batches compare mesh pointers.
    for (DrawItem& item : items) {
        if (!item.mesh->coarser)
            continue;
        glm::mat4 model = item.renderer->transform().localToWorldMatrix();
        // The allowed error is divided by this to get mesh units. Taking the largest axis keeps
        // the most stretched direction within the limit, and the floor avoids dividing by zero.
        float scale = std::max(LargestScale(model), 1e-6f);
        // Half the diagonal of the bounds, scaled, is taken off the distance so that the object's
        // near side sets the limit.
        float reach = glm::length(item.mesh->boundsMax - item.mesh->boundsMin) * 0.5f * scale;
        float distance = std::sqrt(item.distance2) - reach;
        // A camera close to or inside the object keeps the mesh it had. Otherwise, at distance 10,
        // scale 2 and 935 pixels per unit (1080 rows, 60 degrees), the allowance is 1 * 10 / 935 /
        // 2 = 0.0053 mesh units.
        if (distance > camera->nearClipPlane)
            item.mesh = &item.mesh->Detail(SCREEN_ERROR_PIXELS * distance / pixelsPerUnit / scale);
    }
    // The order of `items` is final after this: instances, mirrored flags and outline entries all
    // refer to it by index.
    GroupForInstancing(items);
    stats_.meshes = static_cast<int>(items.size());
    // The outlines' hulls take the instances after the items'.
    BuildOutlines(items, camPos, pixelsPerUnit, gpu_->outlines);
    // With 5 items and 2 outlines, the items own instances 0 to 4 and the hulls 5 and 6;
    // drawOutlines adds items.size() to reach them.
    gpu_->instances.resize(items.size() + gpu_->outlines.size());
    gpu_->mirrored.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        glm::mat4 model = items[i].renderer->transform().localToWorldMatrix();
        // The inverse transpose keeps normals at right angles to the surface under uneven scale: a
        // scale of (2, 1, 1) gives normals a factor of (0.5, 1, 1).
        gpu_->instances[i] = {model, glm::transpose(glm::inverse(glm::mat3(model)))};
        // Negative only for an odd number of mirrored axes; two negative scales cancel out and
        // keep the winding.
        gpu_->mirrored[i] = glm::determinant(glm::mat3(model)) < 0.0f ? 1 : 0;
    }
    // Hulls are drawn with variant 0, which has no LIT bit, so an identity normal matrix will do.
    for (size_t k = 0; k < gpu_->outlines.size(); ++k)
        gpu_->instances[items.size() + k] = {gpu_->outlines[k].model, glm::mat3(1.0f)};
    glBindBuffer(GL_ARRAY_BUFFER, gpu_->instanceVbo);
    StreamArrayBuffer(gpu_->instanceBytes, gpu_->instances.data(),
                      std::max<size_t>(gpu_->instances.size(), 1) * sizeof(InstanceData));

    Light* light = Light::main();
    // Without a main light, a fixed slanting light with its own colour and shadow strength stands
    // in.
    glm::vec3 lightDir =
        light ? glm::normalize(light->transform().forward()) : glm::normalize(glm::vec3(-0.3f, -1.0f, 0.45f));
    glm::vec3 lightColor = light ? ToVec3(light->color) * light->intensity : glm::vec3(0.8f, 0.78f, 0.74f);
    float shadowStrength = light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.4f;
    glm::mat4 lightViewProj(0.0f);
    bool useShadows = shadows && shadowStrength > 0.0f;
    if (useShadows) {
        DrawShadowMap(items, lightDir, lightViewProj);
        // A matrix still all zero after the pass means there is no shadow map to sample, so
        // surfaces drop the SHADOWED variant.
        useShadows = shadows && lightViewProj != glm::mat4(0.0f);
        // The shadow pass draws at the map's size, so the window's viewport has to be set again.
        glViewport(0, 0, frameWidth_, frameHeight_);
    }

    // The sky goes in after the opaque surfaces, so it shades only what
    // they leave uncovered; before the first transparent one, which must
    // blend over it. Transparent items drawn before opaque ones would be
    // covered by it, so then it goes first.
    bool skyPending = !camera->clearToColor && settings->skybox;
    // Ends up as the index of the first transparent item, or items.size() when there is none, in
    // which case the sky is drawn after the loop.
    size_t skyAt = items.size();
    for (size_t i = 0; i < items.size() && skyAt == items.size(); ++i) {
        if (items[i].material->IsTransparent())
            skyAt = i;
    }
    // The outlines go in once the opaque surfaces are down: a hull's back
    // faces show only round its object, where nothing nearer covers them.
    size_t outlinesAt = skyAt;
    // For opaque, transparent, opaque, skyAt goes from 1 to 0 while outlinesAt stays at 1. Items
    // with the "sky" shader don't count, as the loop below skips them.
    for (size_t i = skyAt; i < items.size(); ++i) {
        if (!items[i].material->IsTransparent() && items[i].material->shader != "sky")
            skyAt = 0;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The camera's view mirrors z, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    // The map's size may still be 0 if no shadow map has been made, hence the floor of 1.
    float texel = 1.0f / static_cast<float>(std::max(gpu_->shadowSize, 1));
    float worldTexel = useShadows ? 2.0f / std::max(std::abs(lightViewProj[0][0]), 1e-6f) * texel : 0.0f;
    // Light clip space [-1, 1] to the shadow map's [0, 1] texture and depth range.
    glm::mat4 toTexture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    glm::mat4 shadowMatrix = toTexture * lightViewProj;
    // Marks the shared uniforms of every variant as out of date; it must come before the first
    // useSurface call of the frame.
    ++gpu_->frame;
    Haze haze = HazeOf(*camera, *settings);
    // Binds a variant's program and sets the frame's shared uniforms the first time it is used in
    // the frame. Programs keep their uniforms, so later batches with the variant set only their
    // material's values.
    auto useSurface = [&](unsigned variant) -> GlShader& {
        GlShader& shader = Surface(variant);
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
        // Texture unit 0 holds the material's texture and unit 1 the shadow map, matching the
        // bindings below.
        shader.Set("uMainTex", 0);
        shader.Set("uShadowMap", 1);
        shader.Set("uShadowTexel", texel);
        shader.Set("uNormalOffset", worldTexel * 1.5f);
        shader.Set("uHazePlane", haze.plane);
        shader.Set("uHaze", haze.range);
        shader.Set("uHazeColor", haze.colour);
        return shader;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, useShadows ? gpu_->shadowDepth : 0);

    // What this loop last bound to unit 0, to skip repeated binds. Code added to the loop that
    // binds unit 0 itself must reset this.
    const Texture* boundTexture = nullptr;
    // Forces the first batch to set blending and depth writes, whatever state was left before;
    // `blending` starting as false would otherwise skip that for an opaque batch.
    bool first = true;
    bool blending = false;
    // Tracks the glFrontFace setting made above; change the two together.
    int frontFace = GL_CW;
    int batches = 0;
    glEnable(GL_CULL_FACE);
    bool outlinesPending = !gpu_->outlines.empty();
    // Draws all hulls once, with front faces culled so that only their far sides show. Relies on
    // GL_CULL_FACE being on, and resets `blending` so that a transparent batch coming next sets
    // its state again.
    auto drawOutlines = [&] {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        blending = false;
        glCullFace(GL_FRONT);
        GlShader& flat = useSurface(0);
        const std::vector<OutlineItem>& outlines = gpu_->outlines;
        for (size_t k = 0; k < outlines.size();) {
            const DrawItem& item = items[outlines[k].item];
            const glm::vec4& color = item.renderer->outlineColor;
            bool mirrored = glm::determinant(glm::mat3(outlines[k].model)) < 0.0f;
            // Extends the run while one draw call can serve it: same mesh part, colour and
            // winding. `end` is one past the run's last hull.
            size_t end = k + 1;
            while (end < outlines.size()) {
                const DrawItem& next = items[outlines[end].item];
                if (next.mesh != item.mesh || next.subMesh != item.subMesh ||
                    next.renderer->outlineColor != color ||
                    (glm::determinant(glm::mat3(outlines[end].model)) < 0.0f) != mirrored) {
                    break;
                }
                ++end;
            }
            int wantedFace = mirrored ? GL_CCW : GL_CW;
            if (wantedFace != frontFace) {
                glFrontFace(static_cast<GLenum>(wantedFace));
                frontFace = wantedFace;
            }
            flat.Set("uColor", color);
            FirstDrawTimer first(NoteDraw({0, DrawBlend::NONE, DrawDepth::WRITE, DrawCull::FRONT, 0}));
            DrawMesh(*item.mesh, item.subMesh, items.size() + k, end - k);
            k = end;
        }
        // Front-face winding may stay counter-clockwise here; `frontFace` remembers it and the
        // next batch corrects it.
        glCullFace(GL_BACK);
        outlinesPending = false;
    };
    // Compares whatever is fixed for a whole draw call: material uniforms, geometry, winding and
    // the shader variant that receiveShadows picks. Matrices may differ, as they are per instance.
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
        // Outlines come before the sky because they write depth, which then keeps the sky off
        // them.
        if (outlinesPending && i >= outlinesAt)
            drawOutlines();
        if (skyPending && i >= skyAt) {
            DrawSky(viewProj, *camera, *settings, lightDir);
            // DrawSky turned culling off. Blending needs no restoring: the sky comes no later than
            // the first transparent batch, so `blending` is still false here.
            glEnable(GL_CULL_FACE);
            glDepthMask(blending ? GL_FALSE : GL_TRUE);
            skyPending = false;
        }
        // Skipped items keep their instance slots, so the indices of later items still hold.
        if (m.shader == "sky") {
            i = end;
            continue;
        }
        bool transparent = m.IsTransparent();
        if (first || transparent != blending) {
            blending = transparent;
            if (blending) {
                glEnable(GL_BLEND);
                // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over
                // 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                // Transparent surfaces still test depth but don't write it, so they cannot hide
                // what is drawn after them.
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
        // The bits add up to the shader's index: textured, lit, shadowed and glossy is 1 + 8 + 2 +
        // 4 = 15, while a plain unlit surface is 0. Unlit materials never take the shadow or gloss
        // bits.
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
            // The exponent runs from 12 to 90 with gloss. Dividing by ln 2 turns a power of e into
            // a power of 2: full gloss gives 90 / 0.693 = 130.
            surface.Set("uSpecularPower", (12.0f + 78.0f * gloss) / std::log(2.0f));
        }
        {
            // This `first` is the timer and hides the outer flag inside these braces only.
            FirstDrawTimer first(
                NoteDraw({static_cast<uint8_t>(variant), blending ? DrawBlend::ALPHA : DrawBlend::NONE,
                          blending ? DrawDepth::TEST : DrawDepth::WRITE, DrawCull::BACK,
                          tex ? TextureKind(*tex) : uint8_t{0}}));
            DrawMesh(*item.mesh, item.subMesh, i, end - i);
        }
        if (++batches % BATCHES_PER_FLUSH == 0)
            glFlush();
        i = end;
    }
    // Reached with outlines or sky still pending when no transparent item triggered them,
    // including when the draw list is empty. The order is the same as in the loop.
    if (outlinesPending)
        drawOutlines();
    if (skyPending)
        DrawSky(viewProj, *camera, *settings, lightDir);
    // Undoes the winding and culling left by the last batch before the particles, which blend over
    // the finished surfaces and sky.
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    DrawParticles(view, viewProj, camPos);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace zv
