// SPDX-License-Identifier: MIT
#include "tests/support/EngineTest.h"

#include <random>

#include "engine/core/BuildInfo.h"
#include "engine/core/Random.h"

namespace zvtest {

namespace fs = std::filesystem;

// Gives each test its own data folder, log capture and engine, and advances time only by running
// whole frames. The capture starts before the engine, so startup lines are recorded too.
void EngineTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::random_device rd;
    dataDir = fs::temp_directory_path() / ("zorvane-test-" + std::string(info->test_suite_name()) + "-" +
                                           info->name() + "-" + std::to_string(rd()));
    fs::create_directories(dataDir);
    log = std::make_unique<LogCapture>();
    // Tests play as development runs: the game's information lines stay on.
    zv::BuildInfo::SetDevelopmentBuild(true);
    zv::EngineOptions options;
    options.dataDir = dataDir.string();
    engine = std::make_unique<zv::Engine>(options);
    zv::Random::Seed(12345);
}

void EngineTest::TearDown() {
    // The engine goes first, while the capture can still record its last lines and the data folder
    // still exists.
    engine.reset();
    log.reset();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}

void EngineTest::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        engine->Frame();
}

void EngineTest::StepSeconds(double seconds) {
    // The small slack absorbs rounding: ten frames of 0.1 add up to just under 1.0 and would
    // otherwise cost an eleventh.
    double end = zv::Time::realtimeSinceStartup + seconds - 1e-9;
    while (zv::Time::realtimeSinceStartup < end)
        engine->Frame();
}

void EngineTest::StepFixed(int steps) {
    int64_t target = zv::Time::fixedStepCount + steps;
    do {
        engine->Frame();
    } while (zv::Time::fixedStepCount < target);
}

}  // namespace zvtest
