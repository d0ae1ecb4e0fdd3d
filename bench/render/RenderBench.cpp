// SPDX-License-Identifier: MIT
// Frame time of a game-sized scene through the real window, GL context and
// renderer: 200 lit shapes, 5 particle effects and a 100-widget UI at
// 1280 x 720. Under Xvfb this measures Mesa's software renderer (set
// LP_NUM_THREADS to choose its thread count). Reports the median and the
// 99th percentile of whole frames (simulation + drawing, finished on the
// GPU) and the peak resident memory while the case ran. The moving case
// shifts a few shapes every frame, as play does, so the shadow map is drawn
// again each frame.
#include <sys/resource.h>

#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>
#include "bench/support/PeakMemory.h"

#include "engine/app/Engine.h"
#include "engine/app/Window.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "game/GameSetup.h"
#include "game/magnets/ElectroMagnet.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/PushShow.h"
#include "game/play/GameManager.h"
#include "game/play/Scenery.h"
#include "game/play/Stage.h"
#include "game/screens/PushLink.h"
#include "game/screens/ShutdownLink.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"
#include "tests/render/SampleScene.h"

namespace {

using zvbench::PeakMemoryMB;
using zvbench::ResetPeakMemory;

constexpr int MOVING_OBJECTS = 10;

// Warms up (uploads, font atlases, particles reaching their steady count),
// then times each frame to its end on the GPU: `before` runs ahead of each
// frame. Each frame is swapped as in play; unswapped frames pile up in the
// driver's queue and swell its memory. Sets the median and p99 counters.
void TimeFrames(benchmark::State& state, zv::Engine& engine, zv::Window& window,
                const std::function<void()>& before) {
    for (int i = 0; i < 60; ++i) {
        before();
        engine.Frame();
        window.Swap();
    }
    glFinish();
    std::vector<double> frames;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        before();
        engine.Frame();
        window.Swap();
        glFinish();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(frames.begin(), frames.end());
    auto at = [&](double q) {
        return frames[std::min(frames.size() - 1,
                               static_cast<size_t>(q * static_cast<double>(frames.size())))];
    };
    state.counters["median_ms"] = at(0.5) * 1000.0;
    state.counters["p99_ms"] = at(0.99) * 1000.0;
}

void RunScene(benchmark::State& state, bool shadows, int samples, bool moving = false) {
    ResetPeakMemory();
    zv::Engine engine;
    zv::WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.hidden = true;
    options.vsync = false;
    options.samples = samples;
    options.samplesOnSoftware = true;
    auto window = zv::Window::Open(options);
    if (!window) {
        state.SkipWithError("no display with OpenGL 3.3; run under xvfb-run");
        return;
    }
    zvtest::BuildSampleScene(engine.scene(), {200, 5, 100});
    zv::Renderer& renderer = engine.scene().GetSystem<zv::Renderer>();
    renderer.shadows = shadows;
    std::vector<zv::Transform*> movers;
    if (moving) {
        auto renderers = engine.scene().FindObjectsOfType<zv::MeshRenderer>();
        // Spread over the rows, skipping the floor (the first).
        for (size_t i = 1; i < renderers.size() && movers.size() < MOVING_OBJECTS; i += 19)
            movers.push_back(&renderers[i]->transform());
    }
    int frame = 0;
    auto move = [&] {
        ++frame;
        for (size_t i = 0; i < movers.size(); ++i) {
            glm::vec3 p = movers[i]->localPosition();
            p.y = 0.6f + 0.4f * std::sin(static_cast<float>(frame) * 0.1f + static_cast<float>(i));
            movers[i]->SetLocalPosition(p);
        }
    };
    TimeFrames(state, engine, *window, move);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["particles"] = renderer.stats().particles;
    state.counters["ui_quads"] = renderer.stats().uiQuads;
    state.counters["peak_rss_MB"] = PeakMemoryMB();
}

void BM_Frame1280x720(benchmark::State& state) {
    RunScene(state, true, 0);
}
void BM_Frame1280x720NoShadows(benchmark::State& state) {
    RunScene(state, false, 0);
}
void BM_Frame1280x720Moving(benchmark::State& state) {
    RunScene(state, true, 0, true);
}
void BM_Frame1280x720Msaa4(benchmark::State& state) {
    RunScene(state, true, 4);
}

}  // namespace

// The game in a hidden 1280 x 720 window over its own data folder, gone
// with it: level `level` behind the main menu, as the program shows it
// after its boot.
struct GameInWindow {
    std::filesystem::path data;
    std::unique_ptr<zv::Engine> engine;
    std::unique_ptr<zv::Window> window;
    game::UIManager* ui = nullptr;

    ~GameInWindow() {
        window.reset();
        engine.reset();
        std::filesystem::remove_all(data);
    }
    void Frame() {
        engine->Frame();
        window->Swap();
    }
    // False, with the reason given to `state`, when it cannot be shown.
    bool Open(benchmark::State& state, int level) {
        data = std::filesystem::temp_directory_path() / ("zorvane-renderbench-" + std::to_string(getpid()));
        std::filesystem::remove_all(data);
        zv::EngineOptions engineOptions;
        engineOptions.dataDir = data.string();
        engine = std::make_unique<zv::Engine>(engineOptions);
        zv::WindowOptions options;
        options.width = 1280;
        options.height = 720;
        options.hidden = true;
        options.vsync = false;
        window = zv::Window::Open(options);
        if (!window) {
            state.SkipWithError("no display with OpenGL 3.3; run under xvfb-run");
            return false;
        }
        // The window front end adds the renderer to the scene; here we do.
        engine->scene().GetSystem<zv::Renderer>();
        game::GameOptions gameOptions;
        gameOptions.level = level;
        if (!game::BuildScene(*engine, gameOptions)) {
            state.SkipWithError("the scene could not be built");
            return false;
        }
        ui = game::UIManager::Instance();
        auto* gm = game::GameManager::Instance();
        for (int i = 0; i < 600 && !(ui && ui->currState == game::UISTATE::MAINMENU && gm && gm->currStage);
             ++i)
            Frame();
        return true;
    }
};

// The game's own scene at 1280 x 720: stage 3 behind the main menu, as the
// program shows it after its boot. Plain: without the land round the
// course and with every electromagnet off; land: with it; fields: every
// electromagnet on, its field rings spreading; dressed: both. Unlined:
// dressed, but without the pieces' outlines (what they cost).
void RunGame(benchmark::State& state, bool land, bool fields, bool outlines = true) {
    ResetPeakMemory();
    GameInWindow game;
    if (!game.Open(state, 3))
        return;
    zv::Engine& engine = *game.engine;
    if (auto* scenery = engine.scene().FindObjectOfType<game::Scenery>())
        scenery->gameObject().SetActive(land);
    for (auto* electro : engine.scene().FindObjectsOfType<game::ElectroMagnet>()) {
        for (auto& magnet : electro->m_magnets)
            magnet->isMagnetActive = fields;
    }
    if (!outlines) {
        for (auto* r : engine.scene().FindObjectsOfType<zv::MeshRenderer>())
            r->outline = 0.0f;
    }
    TimeFrames(state, engine, *game.window, [] {});
    state.counters["draw_calls"] = engine.scene().GetSystem<zv::Renderer>().stats().drawCalls;
    state.counters["peak_rss_MB"] = PeakMemoryMB();
}

// Stage 9 (its portal's gate across the course) in play at 1280 x 720 with
// the land round it and its electromagnet on: the gate shut, the shutdown
// button's copy of the gate, the trail's pulse from the button to the gate,
// and every second the waves of a press (the screen's call ahead of one,
// which switches nothing). Without the link: the same with the link
// switched off before it first draws. `link_dots` is how many of the
// trail's dots the last frame showed.
void RunPlay(benchmark::State& state, bool link) {
    ResetPeakMemory();
    GameInWindow game;
    if (!game.Open(state, 9))
        return;
    zv::Engine& engine = *game.engine;
    game::UIManager* ui = game.ui;
    game::ShutdownLink* shutdownLink =
        ui && ui->uiGameplay ? ui->uiGameplay->GetComponent<game::ShutdownLink>() : nullptr;
    if (!shutdownLink) {
        state.SkipWithError("no gameplay screen with its link");
        return;
    }
    shutdownLink->SetEnabled(link);
    ui->SetUIState(game::UISTATE::GAMEPLAY);
    for (int i = 0; i < 60; ++i)
        game.Frame();
    auto electros = engine.scene().FindObjectsOfType<game::ElectroMagnet>();
    if (!electros.empty()) {
        for (auto& magnet : electros.front()->m_magnets)
            magnet->SetMagnetActive(true);
    }
    int count = 0;
    TimeFrames(state, engine, *game.window, [&] {
        if (++count % 30 == 0 && link)
            shutdownLink->Pressed();
    });
    int shown = 0;
    for (auto& dot : shutdownLink->dots)
        shown += dot && dot->enabled();
    state.counters["link_dots"] = shown;
    state.counters["draw_calls"] = engine.scene().GetSystem<zv::Renderer>().stats().drawCalls;
    state.counters["peak_rss_MB"] = PeakMemoryMB();
}

// Stage 5 in play at 1280 x 720 with its push on before its pull: the push
// armed, the trail from the pull with its pulse and the bubble over the
// push. Without the link: the same with the push's link switched off before
// it first draws. `link_dots` is how many of its dots the last frame showed.
void RunPush(benchmark::State& state, bool link) {
    ResetPeakMemory();
    GameInWindow game;
    if (!game.Open(state, 5))
        return;
    zv::Engine& engine = *game.engine;
    game::UIManager* ui = game.ui;
    game::PushLink* pushLink =
        ui && ui->uiGameplay ? ui->uiGameplay->GetComponent<game::PushLink>() : nullptr;
    if (!pushLink) {
        state.SkipWithError("no gameplay screen with the push's link");
        return;
    }
    pushLink->SetEnabled(link);
    ui->SetUIState(game::UISTATE::GAMEPLAY);
    for (int i = 0; i < 60; ++i)
        game.Frame();
    for (auto* push : engine.scene().FindObjectsOfType<game::PushShow>()) {
        for (auto& magnet : push->magnets)
            magnet->SetMagnetActive(true);
    }
    TimeFrames(state, engine, *game.window, [] {});
    int shown = 0;
    for (auto& dot : pushLink->dots())
        shown += dot && dot->enabled();
    state.counters["link_dots"] = shown;
    state.counters["draw_calls"] = engine.scene().GetSystem<zv::Renderer>().stats().drawCalls;
    state.counters["peak_rss_MB"] = PeakMemoryMB();
}

void BM_Game1280x720Plain(benchmark::State& state) {
    RunGame(state, false, false);
}
void BM_Game1280x720Land(benchmark::State& state) {
    RunGame(state, true, false);
}
void BM_Game1280x720Fields(benchmark::State& state) {
    RunGame(state, false, true);
}
void BM_Game1280x720Dressed(benchmark::State& state) {
    RunGame(state, true, true);
}
void BM_Game1280x720Unlined(benchmark::State& state) {
    RunGame(state, true, true, false);
}
BENCHMARK(BM_Game1280x720Plain)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720Land)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720Fields)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720Dressed)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720Unlined)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_Game1280x720PlayNoLink(benchmark::State& state) {
    RunPlay(state, false);
}
void BM_Game1280x720PlayLink(benchmark::State& state) {
    RunPlay(state, true);
}
void BM_Game1280x720PushNoLink(benchmark::State& state) {
    RunPush(state, false);
}
void BM_Game1280x720PushLink(benchmark::State& state) {
    RunPush(state, true);
}
BENCHMARK(BM_Game1280x720PushNoLink)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720PushLink)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720PlayNoLink)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game1280x720PlayLink)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Frame1280x720)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1280x720NoShadows)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1280x720Moving)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame1280x720Msaa4)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
