// SPDX-License-Identifier: MIT
// The whole stage load in the real gameplay scene: the file read through the
// data folder, its templates instantiated, then half a second of play.
#include <chrono>

#include "engine/app/Engine.h"
#include "game/GameSetup.h"
#include "game/play/GameManager.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zv::Engine* engine = [] {
        zvfuzz::QuietLog();
        zv::EngineOptions options;
        options.assetsDir = zvfuzz::AssetsView();
        options.dataDir = (zvfuzz::Scratch() / "user").string();
        auto* e = new zv::Engine(options);
        game::BuildGameplayScene(e->scene());
        e->Frame();
        return e;
    }();
    zvfuzz::WriteFile(zvfuzz::AssetsView() + "/Data/Map/default/1.txt", data, size);
    game::GameManager* gm = game::GameManager::Instance();
    ZV_FUZZ_CHECK(gm != nullptr);
    gm->LoadStage(1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gm->isLoading() && std::chrono::steady_clock::now() < deadline)
        engine->Frame();
    ZV_FUZZ_CHECK(!gm->isLoading());
    for (int i = 0; i < 30; ++i)
        engine->Frame();
    return 0;
}
