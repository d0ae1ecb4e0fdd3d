// SPDX-License-Identifier: MIT
// Base fixture of game and engine tests: a fresh headless engine over the
// real assets for every test, with helpers to step frames and fixed steps,
// inject touches and keys, and read the log.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "tests/support/LogCapture.h"

namespace zvtest {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    zv::Scene& scene() { return engine->scene(); }
    // Runs n headless frames of 1/targetFrameRate each.
    void Step(int frames = 1);
    // Runs frames until at least `seconds` of real (simulated) time passed.
    void StepSeconds(double seconds);
    // Runs frames until exactly n more fixed steps have happened (at least one frame).
    void StepFixed(int steps);
    // Runs frames until the predicate holds or maxFrames passed; returns whether it held.
    template <class Pred>
    bool StepUntil(Pred pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred())
                return true;
            Step();
        }
        return pred();
    }
    // A tap at a pixel position (bottom-left origin): down next frame, up the one after.
    void Tap(glm::vec2 screenPoint, int fingerId = 0) { zv::Input::Tap(screenPoint, fingerId); }
    void PressKey(zv::Key key) { zv::Input::KeyDown(key); }

    // A per-test folder for saves, removed afterwards.
    std::filesystem::path dataDir;
    std::unique_ptr<zv::Engine> engine;
    std::unique_ptr<LogCapture> log;
};

}  // namespace zvtest
