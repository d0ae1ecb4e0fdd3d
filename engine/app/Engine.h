// SPDX-License-Identifier: MIT
// The engine instance: settings, the scene, and the frame loop in the order
// of docs/ARCHITECTURE.md ("The frame"). Front ends call Frame() once per frame
// with the real seconds that passed; the headless one passes exactly
// 1/targetFrameRate so runs are deterministic.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Scene.h"

namespace zv {

struct EngineOptions {
    // Where saves go; empty: the default user data folder.
    std::string dataDir;
    // Overrides the asset folder search; empty: search.
    std::string assetsDir;
    // False only for the window front end (it creates a GL context).
    bool headless = true;
};

class Engine {
public:
    explicit Engine(const EngineOptions& options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Scene& scene() { return *scene_; }
    const EngineOptions& options() const { return options_; }

    // One frame: input, fixed steps, Start/Update, routines, tweens and
    // animators, drawing, end-of-frame destructions.
    void Frame(double realSeconds);
    // One headless frame of 1/targetFrameRate. It first waits for the
    // worker's jobs in flight, so their completions run in this frame: the
    // same taps give the same frames on any machine.
    void Frame();
    // The application goes to the background (true) or comes back: the
    // sound pauses and resumes, and components get OnApplicationPause.
    void SendApplicationPause(bool paused);
    // Front ends call this once, as their loop ends, before the engine goes.
    void SendApplicationQuit();

    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Game time not yet simulated by fixed steps.
    double fixedAccumulator() const { return accumulator_; }

private:
    void LoadTimeSettings();

    EngineOptions options_;
    std::unique_ptr<Scene> scene_;
    double accumulator_ = 0.0;
    bool quitRequested_ = false;
};

}  // namespace zv
