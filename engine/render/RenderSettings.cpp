// SPDX-License-Identifier: MIT
#include "engine/render/RenderSettings.h"

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Registers the lighting, sky, ground and haze fields by name, and looks up the settings in force
// with a fresh search of the active scene on each call.
ZV_REGISTER_TYPE(RenderSettings) {
    type.Field("ambientColor", &RenderSettings::ambientColor)
        .Field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .Field("skybox", &RenderSettings::skybox)
        .Field("ground", &RenderSettings::ground)
        .Field("groundHeight", &RenderSettings::groundHeight)
        .Field("hazeNear", &RenderSettings::hazeNear)
        .Field("hazeDensity", &RenderSettings::hazeDensity);
}

RenderSettings* RenderSettings::Current() {
    Scene* scene = Scene::Active();
    if (!scene)
        return nullptr;
    // With several in the scene, the first active and enabled one found wins; the rest are
    // ignored, not blended.
    for (RenderSettings* s : scene->FindObjectsOfType<RenderSettings>()) {
        if (s->isActiveAndEnabled())
            return s;
    }
    return nullptr;
}

const RenderSettings& RenderSettings::Defaults() {
    // Built on the first call and shared from then on, so the returned reference outlives any
    // scene.
    static const RenderSettings defaults;
    return defaults;
}

}  // namespace zv
