// SPDX-License-Identifier: MIT
// A headless stage attempt: the gameplay scene loads a shipped stage, the
// player taps its electromagnets, and the real solver and Bullet move the
// characters until the level is won. Reports simulated seconds per wall
// second of the attempt (the target is 1000x or more).
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/GameSetup.h"
#include "game/data/SoundManager.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/play/GameManager.h"
#include "game/screens/UIManager.h"

namespace {

void TapElectroMagnet(zv::Engine& engine, game::ElectroMagnet& electro) {
    glm::vec3 p =
        zv::Camera::main()->WorldToScreenPoint(electro.transform().position() + glm::vec3(0, 0.75f, 0));
    zv::Input::Tap({p.x, p.y});
    engine.Frame();
    engine.Frame();
}

// One attempt from the load to the win; false if it was not won in time.
bool PlayAttempt(zv::Engine& engine, int level, double& simulated) {
    game::GameManager* gm = game::GameManager::Instance();
    game::UIManager* ui = game::UIManager::Instance();
    double start = zv::Time::time;
    ui->SetUIState(game::UISTATE::GAMEPLAY);
    gm->LoadStage(level);
    // The file is read on a worker thread: bound the wait by wall time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (gm->isLoading() && std::chrono::steady_clock::now() < deadline)
        engine.Frame();
    auto electros = engine.scene().FindObjectsOfType<game::ElectroMagnet>();
    if (electros.size() < (level == 3 ? 2u : 1u))
        return false;
    if (level == 3) {
        TapElectroMagnet(engine, *electros[0]);
        for (int i = 0; i < 120; ++i)
            engine.Frame();
        TapElectroMagnet(engine, *electros[0]);
        TapElectroMagnet(engine, *electros[1]);
    } else {
        TapElectroMagnet(engine, *electros[0]);
    }
    for (int i = 0; i < 30 * 60 && !ui->isWin; ++i)
        engine.Frame();
    simulated = zv::Time::time - start;
    return ui->isWin;
}

void BM_StageAttempt(benchmark::State& state) {
    zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);
    int level = static_cast<int>(state.range(0));
    // One game for the whole run, as for a player replaying a level: clips
    // and templates are loaded once, as at boot. Saves go to a scratch folder.
    std::filesystem::path saves = std::filesystem::temp_directory_path() / "zorvane-bench-play";
    zv::EngineOptions options;
    options.dataDir = saves.string();
    auto engine = std::make_unique<zv::Engine>(options);
    game::BuildGameplayScene(engine->scene());
    for (int i = 0; i < 600 && !game::SoundManager::Instance()->preloaded(); ++i)
        engine->Frame();
    double simulatedTotal = 0.0, wallTotal = 0.0;
    for (auto _ : state) {
        auto began = std::chrono::steady_clock::now();
        double simulated = 0.0;
        bool won = PlayAttempt(*engine, level, simulated);
        wallTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        simulatedTotal += simulated;
        if (!won) {
            state.SkipWithError("the attempt was not won");
            break;
        }
        // On to the win screen (which saves the record) outside the measure,
        // so the next attempt starts from a settled state.
        state.PauseTiming();
        for (int i = 0; i < 30 * 3 && game::UIManager::Instance()->currState != game::UISTATE::WIN; ++i) {
            engine->Frame();
        }
        state.ResumeTiming();
    }
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(saves, ec);
    double attempts = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["simulated_s"] = benchmark::Counter(simulatedTotal / attempts);
    state.counters["x_real_time"] = benchmark::Counter(wallTotal > 0.0 ? simulatedTotal / wallTotal : 0.0);
}
BENCHMARK(BM_StageAttempt)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
