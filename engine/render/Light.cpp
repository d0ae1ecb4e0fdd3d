// SPDX-License-Identifier: MIT
#include "engine/render/Light.h"

#include "engine/core/Scene.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Makes the light's fields known by name to the type registry, and finds the first active, enabled
// light of the active scene, or nullptr without a scene or such a light.
ZV_REGISTER_TYPE(Light) {
    type.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadowStrength", &Light::shadowStrength);
}

Light* Light::main() {
    Scene* scene = Scene::Active();
    if (!scene)
        return nullptr;
    for (Light* l : scene->FindObjectsOfType<Light>()) {
        if (l->isActiveAndEnabled())
            return l;
    }
    return nullptr;
}

}  // namespace zv
