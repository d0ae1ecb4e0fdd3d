// SPDX-License-Identifier: MIT
// Layout and hit testing of a screen-sized canvas of 300 widgets: 30 panels
// of 9 buttons each (an image per button).
#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"

namespace {

// Times two queries on a large UI tree: reading every rect's world bounds, and finding the button
// under a point. BuildCanvas makes one root, its panels and their buttons in the scene of an
// engine that each benchmark creates for itself. Setup stays outside the timed loops, so only the
// queries count, and their results go to DoNotOptimize to keep the compiler from dropping the
// work.
constexpr int PANELS = 30;
constexpr int BUTTONS_PER_PANEL = 9;

zv::GameObject* BuildCanvas(zv::Scene& scene) {
    auto* root = scene.CreateGameObject("Canvas");
    root->AddComponent<zv::Canvas>();
    root->AddComponent<zv::RectTransform>();
    for (int p = 0; p < PANELS; ++p) {
        auto* panel = scene.CreateGameObject("Panel", &root->transform());
        auto* prt = panel->AddComponent<zv::RectTransform>();
        // Five columns by six rows: panel 7 is column 2, row 1, anchored at about (0.5, 0.247).
        prt->anchorMin = prt->anchorMax = {(p % 5) / 5.0f + 0.1f, (p / 5) / 6.0f + 0.08f};
        prt->sizeDelta = {200, 300};
        panel->AddComponent<zv::Image>()->raycastTarget = false;
        for (int b = 0; b < BUTTONS_PER_PANEL; ++b) {
            auto* button = scene.CreateGameObject("Button", &panel->transform());
            auto* rt = button->AddComponent<zv::RectTransform>();
            // Three by three inside the panel: button 5 is column 2, row 1, at about (0.827,
            // 0.493).
            rt->anchorMin = rt->anchorMax = {(b % 3) / 3.0f + 0.16f, (b / 3) / 3.0f + 0.16f};
            rt->sizeDelta = {60, 90};
            button->AddComponent<zv::Image>();
            button->AddComponent<zv::Button>();
        }
    }
    return root;
}

void BM_LayoutCanvas300(benchmark::State& state) {
    zv::Engine engine;
    zv::GameObject* root = BuildCanvas(engine.scene());
    std::vector<zv::RectTransform*> rects = root->GetComponentsInChildren<zv::RectTransform>();
    for (auto _ : state) {
        float sum = 0.0f;
        for (auto* rt : rects)
            sum += rt->GetWorldRect().max.x;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["widgets"] = static_cast<double>(rects.size());
}
BENCHMARK(BM_LayoutCanvas300);

void BM_HitTestCanvas300(benchmark::State& state) {
    zv::Engine engine;
    BuildCanvas(engine.scene());
    auto& input = engine.scene().GetSystem<zv::UIInputSystem>();
    // A fixed seed gives the same points on every run, so timings stay comparable.
    zv::Random::Seed(7);
    std::vector<glm::vec2> points;
    for (int i = 0; i < 64; ++i)
        points.push_back({zv::Random::Range(0.0f, 1080.0f), zv::Random::Range(0.0f, 1920.0f)});
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        // Cycles through the prepared points, so drawing random numbers is not timed.
        hits += input.ButtonAt(points[i++ % points.size()]) != nullptr;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTestCanvas300);

}  // namespace
