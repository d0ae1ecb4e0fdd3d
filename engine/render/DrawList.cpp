// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RendererGpu.h"

namespace zv {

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

glm::mat4 Renderer::OutlineHull(const glm::mat4& model, const glm::vec3& boundsMin,
                                const glm::vec3& boundsMax, float grow, const glm::vec3& cameraPosition) {
    glm::vec3 middle = (boundsMin + boundsMax) * 0.5f;
    glm::vec3 half = (boundsMax - boundsMin) * 0.5f;
    glm::vec3 factor(1.0f);
    float thinnest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        // A flat mesh has no thickness to grow along its flat axis.
        float world = glm::length(glm::vec3(model[axis])) * half[axis];
        if (world > 1e-6f) {
            factor[axis] = 1.0f + grow / world;
            thinnest = thinnest > 0.0f ? std::min(thinnest, world) : world;
        }
    }
    glm::mat4 hull = model * glm::translate(glm::mat4(1.0f), middle) * glm::scale(glm::mat4(1.0f), factor) *
                     glm::translate(glm::mat4(1.0f), -middle);
    // The hull's back faces lie behind its object, so the ground the object
    // stands on or a wall it leans on would hide the line there. Brought
    // towards the camera they pass in front of those, but still behind the
    // object's own front: a ball of radius r grown by w keeps its back
    // half behind its front for a shift up to sqrt(2 r w + w^2), taken
    // here with some margin, with the thinnest half-extent as r.
    glm::vec3 centre = glm::vec3(model * glm::vec4(middle, 1.0f));
    glm::vec3 toCamera = cameraPosition - centre;
    float distance = glm::length(toCamera);
    if (distance < 1e-4f)
        return hull;
    float shift = OUTLINE_SHIFT * std::sqrt(2.0f * thinnest * grow + grow * grow);
    return glm::translate(glm::mat4(1.0f), toCamera * (std::min(shift, distance * 0.5f) / distance)) * hull;
}

void Renderer::BuildOutlines(const std::vector<DrawItem>& items, const glm::vec3& cameraPosition,
                             float pixelsPerUnit, std::vector<OutlineItem>& out) {
    out.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        float outline = item.renderer->outline;
        if (!(outline > 0.0f) || item.material->IsTransparent() || item.material->shader == "sky")
            continue;
        float least = OUTLINE_MIN_PIXELS * std::sqrt(item.distance2) / std::max(pixelsPerUnit, 1e-6f);
        glm::mat4 model = item.renderer->transform().localToWorldMatrix();
        out.push_back({i, OutlineHull(model, item.mesh->boundsMin, item.mesh->boundsMax,
                                      std::max(outline, least), cameraPosition)});
    }
    auto key = [&](const OutlineItem& o) {
        const DrawItem& item = items[o.item];
        const glm::vec4& c = item.renderer->outlineColor;
        bool mirrored = glm::determinant(glm::mat3(o.model)) < 0.0f;
        return std::make_tuple(reinterpret_cast<uintptr_t>(item.mesh), item.subMesh, mirrored, c.x, c.y, c.z,
                               c.w, o.item);
    };
    // Unstable but total (the item breaks ties), and without the buffer a
    // stable sort would take each frame.
    std::sort(out.begin(), out.end(),
              [&](const OutlineItem& a, const OutlineItem& b) { return key(a) < key(b); });
}

}  // namespace zv
