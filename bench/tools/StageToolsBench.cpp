// SPDX-License-Identifier: MIT
// How long the stage tools take on the shipped stages: zorvane-verify over
// all thirty on one core (every run it makes: the stored solution, no
// touch, every electromagnet on, each one alone), and zorvane-solve per
// stage with every core.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "tools/stagelab/Solve.h"
#include "tools/stagelab/Verify.h"

namespace {

void BM_VerifyAllStages(benchmark::State& state) {
    zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);
    int failed = 0;
    for (auto _ : state) {
        std::vector<int> stages;
        for (int n = 1; n <= 30; ++n)
            stages.push_back(n);
        std::vector<stagelab::StageReport> reports = stagelab::VerifyStages(stages, {});
        stagelab::CheckDistinct(reports, "");
        failed = 0;
        for (auto& r : reports)
            failed += r.ok ? 0 : 1;
    }
    state.counters["failed"] = failed;
}
BENCHMARK(BM_VerifyAllStages)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_SolveStage(benchmark::State& state) {
    zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);
    int stage = static_cast<int>(state.range(0));
    stagelab::SolveResult s;
    for (auto _ : state) {
        s = stagelab::Solve(stage, {});
    }
    state.counters["found"] = s.found ? 1 : 0;
    state.counters["taps"] = static_cast<double>(s.schedule.size());
    state.counters["seconds_played"] = s.run.seconds;
    state.counters["decisions"] = s.candidates;
}
BENCHMARK(BM_SolveStage)->DenseRange(1, 30)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
