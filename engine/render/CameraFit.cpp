// SPDX-License-Identifier: MIT
#include "engine/render/CameraFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace zv {

namespace {

std::array<glm::vec3, 8> Corners(const glm::vec3& lo, const glm::vec3& hi) {
    return {glm::vec3{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
            {lo.x, lo.y, hi.z},          {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
}

// One screen axis. A point at (s, z) in camera space (s across, z ahead) is
// in view when low * z <= s - c <= high * z, taking z from the camera. The
// closest camera touches the box on both sides: returns its depth and, in
// `across`, where it stands across.
struct AxisFit {
    float depth;
    float lowest;   // max over points of (s - high * z)
    float highest;  // min over points of (s - low * z)
};

AxisFit FitAxis(const std::array<glm::vec3, 8>& local, int axis, float low, float high) {
    float u = -std::numeric_limits<float>::infinity();
    float l = std::numeric_limits<float>::infinity();
    for (const glm::vec3& p : local) {
        u = std::max(u, p[axis] - high * p.z);
        l = std::min(l, p[axis] - low * p.z);
    }
    // c - high * cz >= u and c - low * cz <= l; both tight at the closest depth.
    return {(l - u) / (high - low), u, l};
}

}  // namespace

bool RendererBounds(GameObject& root, Box& box) {
    bool any = false;
    glm::vec3 lo(std::numeric_limits<float>::infinity());
    glm::vec3 hi(-std::numeric_limits<float>::infinity());
    for (MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled())
            continue;
        MeshFilter* filter = renderer->GetComponent<MeshFilter>();
        std::shared_ptr<Mesh> mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh)
            continue;
        glm::mat4 world = renderer->transform().localToWorldMatrix();
        for (const glm::vec3& corner : Corners(mesh->boundsMin, mesh->boundsMax)) {
            glm::vec3 p = glm::vec3(world * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        any = true;
    }
    if (any)
        box = {lo, hi};
    return any;
}

bool FrameBox(Camera& camera, const Box& box, float aspect, const ViewMargins& margins) {
    if (!(aspect > 0.0f) || margins.left + margins.right >= 1.0f || margins.bottom + margins.top >= 1.0f)
        return false;
    float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    if (!(tanHalf > 0.0f) || !std::isfinite(tanHalf))
        return false;
    // Slopes of the view's edges, less the margins: x / z from left to right,
    // y / z from bottom to top.
    float kx = tanHalf * aspect;
    float xLow = (2.0f * margins.left - 1.0f) * kx;
    float xHigh = (1.0f - 2.0f * margins.right) * kx;
    float yLow = (2.0f * margins.bottom - 1.0f) * tanHalf;
    float yHigh = (1.0f - 2.0f * margins.top) * tanHalf;

    glm::quat rotation = camera.transform().rotation();
    glm::quat toLocal = glm::inverse(rotation);
    std::array<glm::vec3, 8> local = Corners(box.min, box.max);
    for (glm::vec3& p : local)
        p = toLocal * p;

    AxisFit fx = FitAxis(local, 0, xLow, xHigh);
    AxisFit fy = FitAxis(local, 1, yLow, yHigh);
    // Standing further back of the two keeps both axes in view; across the
    // other axis the camera then has room, and takes the middle of it.
    float depth = std::min(fx.depth, fy.depth);
    auto across = [depth](const AxisFit& f, float low, float high) {
        float from = f.lowest + high * depth;
        float to = f.highest + low * depth;
        return 0.5f * (from + to);
    };
    glm::vec3 place(across(fx, xLow, xHigh), across(fy, yLow, yHigh), depth);
    camera.transform().SetPosition(rotation * place);
    return true;
}

}  // namespace zv
