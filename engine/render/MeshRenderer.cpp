// SPDX-License-Identifier: MIT
#include "engine/render/MeshRenderer.h"

// GCC 12 at -O2 and above reports a false -Wrestrict inside std::string
// when it inlines the registry's list-field check for this field type.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "engine/render/Material.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

ZV_REGISTER_TYPE(MeshRenderer) {
    type.Field("materials", &MeshRenderer::sharedMaterials)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("receiveShadows", &MeshRenderer::receiveShadows)
        .Field("outline", &MeshRenderer::outline)
        .Field("outlineColor", &MeshRenderer::outlineColor);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(m));
    } else {
        sharedMaterials[0] = std::move(m);
    }
}

bool MeshRenderer::HasOwnCopy(size_t slot) const {
    return slot < sharedMaterials.size() && slot < copies_.size() && sharedMaterials[slot] &&
           sharedMaterials[slot] == copies_[slot];
}

Material* MeshRenderer::OwnCopy(size_t slot) {
    if (slot >= sharedMaterials.size() || !sharedMaterials[slot])
        return nullptr;
    if (copies_.size() < sharedMaterials.size())
        copies_.resize(sharedMaterials.size());
    if (!HasOwnCopy(slot)) {
        auto copy = std::make_shared<Material>(*sharedMaterials[slot]);
        // Named after its source so log lines about the copy make sense.
        copy->path = sharedMaterials[slot]->path;
        copy->path.append(" (copy)");
        copies_[slot] = copy;
        sharedMaterials[slot] = copy;
    }
    return sharedMaterials[slot].get();
}

Material* MeshRenderer::material() {
    return OwnCopy(0);
}

std::vector<Material*> MeshRenderer::materials() {
    std::vector<Material*> out;
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        out.push_back(OwnCopy(i));
    return out;
}

}  // namespace zv
