#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"

static void BM_EmptyFrame(benchmark::State& state) {
    zv::Engine engine;
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_EmptyFrame);
