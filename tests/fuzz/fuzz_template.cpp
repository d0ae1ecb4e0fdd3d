// SPDX-License-Identifier: MIT
// Templates and data assets as Resources reads them, beside the real ones
// (so nested templates and asset fields resolve); a template that loads is
// also copied into the scene and destroyed again.
#include "engine/app/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "engine/resources/Template.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zv::Engine* engine = [] {
        zvfuzz::QuietLog();
        zv::EngineOptions options;
        options.assetsDir = zvfuzz::AssetsView();
        options.dataDir = (zvfuzz::Scratch() / "user").string();
        return new zv::Engine(options);
    }();
    zvfuzz::WriteFile(zvfuzz::AssetsView() + "/Resources/Fuzz/Input.json", data, size);
    zv::Resources::ClearCache();
    auto asset = zv::Resources::Load("Fuzz/Input");
    if (auto prefab = std::dynamic_pointer_cast<zv::Template>(asset)) {
        if (zv::GameObject* copy = zv::Instantiate(*prefab)) {
            engine->Frame(1.0 / 60);
            engine->scene().Destroy(copy);
            engine->Frame(1.0 / 60);
        }
    }
    return 0;
}
