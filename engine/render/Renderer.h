// SPDX-License-Identifier: MIT
// Draws the scene each frame through OpenGL 3.3 core: the sky, a soft
// shadow map from the main directional light, every MeshRenderer in render
// queue order (lower first; transparent queues back to front), outlines
// round the opaque surfaces that ask for one, particles as camera-facing
// quads, then the UI canvases on top.
//
// A scene system: Scene::GetSystem<Renderer>() makes it, the frame loop
// calls Draw(). It only draws while a GL context is current (the window
// front end makes one); headless runs never create it, and without a
// context Draw() does nothing. The draw order itself (BuildDrawList) needs
// no GL and can be checked headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/SceneSystem.h"
#include "engine/render/DrawState.h"

namespace zv {

class Scene;
class Mesh;
class Camera;
class Material;
class MeshRenderer;
class GlShader;
class RenderSettings;

struct DrawItem {
    MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    uint32_t subMesh = 0;
    const Material* material = nullptr;
    int queue = 0;
    // Squared distance from the camera, for back-to-front transparent order.
    float distance2 = 0.0f;
};

// The hull drawn round an outlined item: which item of the draw list, and
// the model matrix of its grown copy.
struct OutlineItem {
    size_t item = 0;
    glm::mat4 model{1.0f};
};

struct RenderStats {
    int drawCalls = 0;
    int meshes = 0;
    int particles = 0;
    int uiQuads = 0;
};

class Renderer : public SceneSystem {
public:
    Renderer();
    ~Renderer() override;

    // After every other system.
    int Order() const override { return 1000; }
    void Draw() override;

    // Every mesh of an active, enabled MeshRenderer, one item per sub-mesh,
    // in the order they are drawn from a camera at `cameraPosition`.
    static std::vector<DrawItem> BuildDrawList(const Scene& scene, const glm::vec3& cameraPosition);

    // The least width of an outline on screen, however far its object.
    static constexpr float OUTLINE_MIN_PIXELS = 1.5f;
    // How much of the safe distance a hull is brought towards the camera.
    static constexpr float OUTLINE_SHIFT = 0.8f;
    // The hulls of the draw list's outlined items (a renderer with an
    // outline, an opaque material), grouped by mesh, winding and colour for
    // instancing. `pixelsPerUnit`: pixels covered by one unit one unit in
    // front of the camera, for the least width. Reuses `out`'s storage.
    static void BuildOutlines(const std::vector<DrawItem>& items, const glm::vec3& cameraPosition,
                              float pixelsPerUnit, std::vector<OutlineItem>& out);
    // The hull of a mesh drawn with `model`: grown about the middle of its
    // bounds by `grow` scene units on each side along each of its own axes,
    // and brought a little towards the camera (see DrawList.cpp).
    static glm::mat4 OutlineHull(const glm::mat4& model, const glm::vec3& boundsMin,
                                 const glm::vec3& boundsMax, float grow, const glm::vec3& cameraPosition);

    // The frame drawn last, RGBA rows from the top; false without one.
    bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // Writes ReadFrame() as a PNG; false (logged) when it cannot.
    bool WriteScreenshot(const std::string& file) const;

    const RenderStats& stats() const { return stats_; }

    // The pipeline states (program, blending, depth, culling, texture kind)
    // the last frame drew with for the first time in this context: each
    // one made the software renderer build code in the frame. The warm-up
    // makes the ones play uses before play (empty once it is done).
    std::vector<DrawState> statesFirstDrawn() const;
    // States the warm-up has still to draw; 0 without a context.
    size_t warmUpPending() const;
    // Makes the GPU state and draws the warm-up's first states now, with
    // the current context: the UI's and the unlit surfaces', which a boot
    // screen draws. The window front end calls it before its first frame,
    // so that frame builds no code for what it draws. Nothing headless.
    void Prepare();
    // Draws every state still to warm now, however long it takes.
    void WarmUpAll();
    // Time the warm-up may take in each frame from the second on (the
    // first has its own loads and uploads).
    static constexpr double WARM_UP_MS_PER_FRAME = 8.0;

    // Soft shadows from the main light; off makes the frame cheaper.
    bool shadows = true;
    int shadowMapSize = 1024;

private:
    struct Gpu;
    bool EnsureGpu();
    // The surface shader of a variant, built now if it is not yet.
    GlShader& Surface(unsigned variant);
    GlShader& DepthProgram();
    GlShader& SkyProgram();
    GlShader& ParticleProgram();
    // Notes a draw's state; true when it is the first draw with it (the
    // driver builds code for it now). A texture kind new to its pass puts
    // the pass's states with that kind in the warm-up's queue.
    bool NoteDraw(const DrawState& state);
    // The surface states with a texture kind (0: untextured), lit or not.
    void QueueSurfaceStates(uint8_t kind, bool lit);
    void QueueParticleStates(uint8_t kind);
    void QueueUiStates(uint8_t kind);
    // Draws queued states out of sight until `budgetMs` have gone, and at
    // least the queue's first `atLeast`.
    void WarmUp(double budgetMs, size_t atLeast = 0);
    void WarmDraw(const DrawState& state);
    const Texture& KindTexture(uint8_t kind);
    void EnsureShadowTarget();
    void DrawScene();
    void DrawShadowMap(const std::vector<DrawItem>& items, const glm::vec3& lightDir,
                       glm::mat4& lightViewProj);
    void DrawSky(const glm::mat4& viewProj, const Camera& camera, const RenderSettings& settings,
                 const glm::vec3& lightDir);
    void DrawParticles(const glm::mat4& view, const glm::mat4& viewProj, const glm::vec3& cameraPosition);
    void DrawMesh(const Mesh& mesh, uint32_t subMesh, size_t firstInstance, size_t count);
    void DrawArray(unsigned vao, uint32_t firstIndex, uint32_t indexCount, size_t firstInstance,
                   size_t count);
    static void GroupForInstancing(std::vector<DrawItem>& items);
    void BindTexture(const class Texture* texture, int unit);

    std::unique_ptr<Gpu> gpu_;
    RenderStats stats_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    uint64_t framesDrawn_ = 0;
};

}  // namespace zv
