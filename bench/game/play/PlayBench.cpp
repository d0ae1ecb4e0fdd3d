// SPDX-License-Identifier: MIT
// A headless stage attempt for every shipped stage: the gameplay scene loads
// the stage, its stored solution is tapped on the screen, and the real solver
// and Bullet move the characters until the level is won. Reports simulated
// seconds per wall second of the play (the load timed apart, as load_ms, the
// median over the attempts).
//
// Under callgrind (valgrind --tool=callgrind --collect-atstart=no) only the
// plays are counted, not the boot or the loads, so the share of a stage's
// run inside Bullet's step and the magnet solver can be read off.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <valgrind/callgrind.h>

#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/GameSetup.h"
#include "game/data/SoundManager.h"
#include "game/play/GameManager.h"
#include "game/screens/SolutionPlayer.h"
#include "game/screens/UIManager.h"

namespace {

// One attempt from the load to the win, its stored solution played through
// the game's player of solutions; false (with `error` set) if it was not won.
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point began) {
    return std::chrono::duration<double>(Clock::now() - began).count();
}

bool PlayAttempt(zv::Engine& engine, int level, double& simulated, double& loadSeconds, std::string& error) {
    game::GameManager* gm = game::GameManager::Instance();
    game::UIManager* ui = game::UIManager::Instance();
    auto loadBegan = Clock::now();
    ui->SetUIState(game::UISTATE::GAMEPLAY);
    // Played, not saved: the countdown rule reads the record's level.
    ui->userData.level = level;
    gm->LoadStage(level);
    // The file is read on a worker thread: bound the wait by wall time.
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (gm->isLoading() && Clock::now() < deadline)
        engine.Frame();
    loadSeconds = Since(loadBegan);
    double start = zv::Time::time;
    auto solution = game::StoredSolution(level, error);
    if (!solution)
        return false;
    game::SolutionPlayer player(engine.scene(), *solution, "stage " + std::to_string(level));
    // Counted by callgrind from here to the outcome (nothing outside valgrind).
    struct Counted {
        Counted() { CALLGRIND_TOGGLE_COLLECT; }
        ~Counted() { CALLGRIND_TOGGLE_COLLECT; }
    } counted;
    for (auto s = player.Advance(0.0); s == game::SolutionPlayer::State::PLAYING;
         s = player.Advance(zv::Time::unscaledDeltaTime))
        engine.Frame();
    if (player.state() == game::SolutionPlayer::State::FAILED) {
        error = player.error();
        return false;
    }
    for (int i = 0; i < 30 * 60 && !ui->isWin && !ui->isLose; ++i)
        engine.Frame();
    simulated = zv::Time::time - start;
    if (!ui->isWin)
        error = "stage " + std::to_string(level) + ": the stored solution did not win";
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
    // The screens, for the gameplay screen's shutdown button.
    bool screens = false;
    game::UIManager::Instance()->StartRoutine(game::CreateScreens(game::UIManager::Instance(), &screens));
    for (int i = 0; i < 600 && (!screens || !game::SoundManager::Instance()->preloaded()); ++i)
        engine->Frame();
    double simulatedTotal = 0.0, wallTotal = 0.0;
    std::vector<double> loads;
    for (auto _ : state) {
        auto began = Clock::now();
        double simulated = 0.0, load = 0.0;
        std::string error;
        bool won = PlayAttempt(*engine, level, simulated, load, error);
        wallTotal += Since(began) - load;
        loads.push_back(load);
        simulatedTotal += simulated;
        if (!won) {
            state.SkipWithError(error.c_str());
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
    std::sort(loads.begin(), loads.end());
    state.counters["load_ms"] = benchmark::Counter(loads.empty() ? 0.0 : loads[loads.size() / 2] * 1000.0);
}
// Every shipped stage (9 and 30 use the shutdown button).
BENCHMARK(BM_StageAttempt)->DenseRange(1, 30)->Unit(benchmark::kMillisecond);

}  // namespace
