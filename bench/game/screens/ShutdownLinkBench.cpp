// SPDX-License-Identifier: MIT
// The shutdown button's link alone, headless: stage 9 (its gate across the
// course) in play with its electromagnet on, so the gate's copy, the trail
// and its pulse are all drawn, and every 30 frames the waves of a press
// (the screen's call ahead of one, which switches nothing). Times one frame
// of the link's own work: placing, sizing and showing its parts. What the
// renderer then spends on its quads is in bench_render's
// BM_Game1280x720PlayLink against BM_Game1280x720PlayNoLink.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "game/GameSetup.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/play/GameManager.h"
#include "game/play/Stage.h"
#include "game/screens/ShutdownLink.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

namespace {

void BM_ShutdownLinkFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("zorvane-linkbench-" + std::to_string(getpid()));
    fs::remove_all(data);
    zv::EngineOptions options;
    options.dataDir = data.string();
    zv::Engine engine(options);
    game::GameOptions gameOptions;
    gameOptions.level = 9;
    if (!game::BuildScene(engine, gameOptions)) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    auto* ui = game::UIManager::Instance();
    auto* gm = game::GameManager::Instance();
    for (int i = 0; i < 600 && !(ui && ui->currState == game::UISTATE::MAINMENU && gm && gm->currStage); ++i)
        engine.Frame();
    game::ShutdownLink* link =
        ui && ui->uiGameplay ? ui->uiGameplay->GetComponent<game::ShutdownLink>() : nullptr;
    if (!link) {
        state.SkipWithError("no gameplay screen with its link");
        return;
    }
    ui->SetUIState(game::UISTATE::GAMEPLAY);
    for (int i = 0; i < 60; ++i)
        engine.Frame();
    auto electros = engine.scene().FindObjectsOfType<game::ElectroMagnet>();
    if (!electros.empty()) {
        for (auto& magnet : electros.front()->m_magnets)
            magnet->SetMagnetActive(true);
    }
    for (int i = 0; i < 10; ++i)
        engine.Frame();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            link->Pressed();
        link->Update();
    }
    state.counters["trails"] = link->trails();
    state.counters["gate"] = link->gateInPlay();
    fs::remove_all(data);
}
BENCHMARK(BM_ShutdownLinkFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
