// SPDX-License-Identifier: MIT
// The boot's skin preload from a cold resource cache: the 61 shop records
// with the character model and icon sprite each one names, as
// ResourceManager::Preload reads them; and the shop's grid built from them
// (61 cells from "Prefabs/UI/ShopButton").
#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "game/data/ResourceManager.h"

namespace {

void BM_LoadSkinRecords(benchmark::State& state) {
    zv::Engine engine;
    size_t count = 0;
    for (auto _ : state) {
        zv::Resources::ClearCache();
        count = zv::Resources::LoadAllIn(game::ResourceManager::Skin_Path).size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["records"] = static_cast<double>(count);
}
BENCHMARK(BM_LoadSkinRecords)->Unit(benchmark::kMillisecond);

void BM_InstantiateShopCells(benchmark::State& state) {
    zv::Engine engine;
    auto cell = zv::Resources::LoadTemplate("Prefabs/UI/ShopButton");
    zv::GameObject* panel = engine.scene().CreateGameObject("Panel");
    for (auto _ : state) {
        for (int i = 0; i < 61; ++i)
            zv::Instantiate(*cell, &panel->transform(), false);
        state.PauseTiming();
        for (zv::Transform* child : panel->transform().children())
            zv::Destroy(&child->gameObject());
        engine.Frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateShopCells)->Unit(benchmark::kMillisecond);

}  // namespace
