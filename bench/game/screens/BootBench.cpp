// SPDX-License-Identifier: MIT
// The program's start, headless: a fresh engine, the game's scene, and the
// boot (every screen from its template, the skins and sounds preloaded, the
// record's stage started behind the menu) until the main menu is entered.
// Reports the wall time of the whole start, the frames it took and the peak
// resident memory while it ran (targets: under 60 ms and 40 MB).
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/PeakMemory.h"

#include "engine/app/Engine.h"
#include "game/GameSetup.h"
#include "game/screens/UIManager.h"

namespace {

using zvbench::PeakMemoryMB;
using zvbench::ResetPeakMemory;

void BM_BootToMainMenu(benchmark::State& state) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("zorvane-bootbench-" + std::to_string(getpid()));
    ResetPeakMemory();
    int frames = 0;
    for (auto _ : state) {
        fs::remove_all(data);
        zv::EngineOptions options;
        options.dataDir = data.string();
        zv::Engine engine(options);
        if (!game::BuildScene(engine, {})) {
            state.SkipWithError("the scene could not be built");
            break;
        }
        frames = 0;
        game::UIManager* ui = game::UIManager::Instance();
        while (ui && ui->currState != game::UISTATE::MAINMENU && frames < 600) {
            engine.Frame();
            ++frames;
        }
        if (!ui || ui->currState != game::UISTATE::MAINMENU) {
            state.SkipWithError("the menu did not open");
            break;
        }
    }
    fs::remove_all(data);
    state.counters["frames"] = frames;
    state.counters["peak_rss_MB"] = PeakMemoryMB();
}
BENCHMARK(BM_BootToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
