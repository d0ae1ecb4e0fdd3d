#include "game/magnets/TemporaryMaterial.h"

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

void TemporaryMaterial::Start() {
    EnsureFilled();
}

void TemporaryMaterial::EnsureFilled() {
    if (filled_)
        return;
    filled_ = true;
    mats.clear();
    auto* renderer = GetComponent<zv::MeshRenderer>();
    if (!renderer) {
        zv::Log::Error("TemporaryMaterial: \"", gameObject().name, "\" has no MeshRenderer");
        return;
    }
    mats = renderer->materials();
}

ZV_REGISTER_TYPE(TemporaryMaterial) {
    type.Field("otherMat", &TemporaryMaterial::otherMat);
}

}  // namespace game
