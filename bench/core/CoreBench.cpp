// SPDX-License-Identifier: MIT
// Cost of the engine core: one headless frame of a busy scene, and
// instantiating a mid-sized template.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/resources/Template.h"
#include "engine/resources/TypeRegistry.h"

namespace {

// Measures the engine through a component that moves its object along x and, for every tenth
// object of the frame benchmark, a routine that keeps reversing the direction. One benchmark runs
// frames over a thousand such objects; the other builds JSON naming the same component, parses it
// once and times making copies. The registration links the two, since the JSON refers to the type
// and its fields by the registered names.
class Spinner : public zv::Component {
public:
    float speed = 1.0f;
    zv::Ref<zv::GameObject> anchor;
    void Update() override {
        transform().SetLocalPosition(transform().localPosition() +
                                     glm::vec3(speed * zv::Time::deltaTime, 0, 0));
    }
};

// Holds a bare pointer across frames, so the Spinner has to outlive the routine. The co_await
// hands control back; without it the loop would never return.
zv::Routine Pulse(Spinner* self) {
    while (true) {
        self->speed = -self->speed;
        co_await zv::NextFrame{};
    }
}

}  // namespace

ZV_REGISTER_TYPE(Spinner) {
    type.Field("speed", &Spinner::speed).Field("anchor", &Spinner::anchor);
}

static void BM_FrameWith1000UpdatesAnd100Routines(benchmark::State& state) {
    zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);
    zv::Engine engine;
    for (int i = 0; i < 1000; ++i) {
        auto* spinner = engine.scene().CreateGameObject("o" + std::to_string(i))->AddComponent<Spinner>();
        if (i % 10 == 0)
            spinner->StartRoutine(Pulse(spinner));
    }
    // One untimed frame first, so that first-frame work for the new objects stays out of the
    // results.
    engine.Frame();
    for (auto _ : state)
        engine.Frame();
    state.counters["routines"] = static_cast<double>(engine.scene().routines().count());
}
BENCHMARK(BM_FrameWith1000UpdatesAnd100Routines)->Unit(benchmark::kMicrosecond);

// Root, 7 branches of 6 leaves each: 50 objects, each with a component
// referencing the root.
static std::string FiftyObjectTemplate() {
    using Json = nlohmann::json;
    auto node = [](const std::string& name) {
        return Json{{"name", name},
                    {"position", {1, 2, 3}},
                    {"components",
                     Json::array({Json{{"type", "Spinner"}, {"speed", 2}, {"anchor", {{"ref", "."}}}}})}};
    };
    Json root = node("Root");
    int count = 1;
    for (int b = 0; b < 7; ++b) {
        Json branch = node("B" + std::to_string(b));
        ++count;
        // 1 root + 7 branches + 7 * 6 leaves = 50; the very last leaf raises count from 49 to 50.
        for (int l = 0; l < 6 && count < 50; ++l, ++count)
            branch["children"].push_back(node("L" + std::to_string(l)));
        // push_back copies the branch, so its leaves have to be in place by now.
        root["children"].push_back(branch);
    }
    return root.dump();
}

static void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);
    zv::Engine engine;
    auto prefab = zv::Template::Parse("Bench/Fifty", FiftyObjectTemplate());
    if (!prefab || prefab->nodes.size() != 50) {
        state.SkipWithError("template did not parse to 50 objects");
        return;
    }
    for (auto _ : state) {
        zv::GameObject* copy = zv::Instantiate(*prefab);
        benchmark::DoNotOptimize(copy);
        // Removing the copy is untimed, and keeps the scene from growing with each iteration.
        state.PauseTiming();
        engine.scene().Destroy(copy);
        engine.Frame();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(prefab->nodes.size());
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);
