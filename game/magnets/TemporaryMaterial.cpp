// SPDX-License-Identifier: MIT
#include "game/magnets/TemporaryMaterial.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

// Takes the renderer's material pointers once, on Start or on the first Show, whichever comes
// first, and scrolls their main textures to a given look.
void TemporaryMaterial::Start() {
    EnsureFilled();
}

void TemporaryMaterial::EnsureFilled() {
    if (filled_)
        return;
    // Set before the lookup, so an object without a renderer logs its error once and is not tried
    // again.
    filled_ = true;
    mats.clear();
    auto* renderer = GetComponent<zv::MeshRenderer>();
    if (!renderer) {
        zv::Log::Error("TemporaryMaterial: \"", gameObject().name, "\" has no MeshRenderer");
        return;
    }
    mats = renderer->materials();
}

bool TemporaryMaterial::Show(const MagnetLook& look) {
    EnsureFilled();
    // Both counts are checked before anything scrolls, so a look is not half applied for want of
    // entries; null entries are skipped and still count as shown.
    if (mats.size() < 2 || otherMat.size() < 2)
        return false;
    auto scroll = [](zv::Material* material, const glm::vec2& offset) {
        if (material)
            material->SetTextureOffset("_MainTex", offset);
    };
    scroll(mats[0], look.mats);
    scroll(mats[1], look.mats);
    for (size_t i = 0; i < 2; ++i) {
        if (otherMat[i])
            scroll(otherMat[i]->material(), look.otherMat);
    }
    return true;
}

ZV_REGISTER_TYPE(TemporaryMaterial) {
    type.Field("otherMat", &TemporaryMaterial::otherMat);
}

}  // namespace game
