// SPDX-License-Identifier: MIT
// The settings files (Layers.json, Physics.json, Time.json) as the engine reads
// them at start; the first byte picks the file. A frame after the engine is
// up runs a bounded number of fixed steps whatever Time.json said.
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsSettings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string assets = [] {
        zvfuzz::QuietLog();
        return zvfuzz::AssetsView();
    }();
    if (size == 0)
        return 0;
    const char* names[] = {"Layers.json", "Physics.json", "Time.json"};
    const char* name = names[data[0] % 3];
    const std::string file = assets + "/Settings/" + name;
    zvfuzz::WriteFile(file, data + 1, size - 1);
    if (data[0] % 3 == 1) {
        zv::PhysicsSettings settings = zv::PhysicsSettings::Load(file);
        (void)settings;
    } else {
        zv::EngineOptions options;
        options.assetsDir = assets;
        options.dataDir = (zvfuzz::Scratch() / "user").string();
        zv::Engine engine(options);
        ZV_FUZZ_CHECK(zv::Time::fixedDeltaTime >= 0.001f && zv::Time::fixedDeltaTime <= 0.1f);
        engine.Frame(1.0);
        ZV_FUZZ_CHECK(zv::Time::fixedStepCount <= 20);
        (void)zv::Layers::GetMask({"Default", "Magnet"});
    }
    // The next input starts from the shipped files.
    zvfuzz::WriteFile(file, nullptr, 0);
    std::filesystem::copy_file(std::string(ZV_FUZZ_ASSETS) + "/Settings/" + name, file,
                               std::filesystem::copy_options::overwrite_existing);
    return 0;
}
