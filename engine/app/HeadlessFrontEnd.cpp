// SPDX-License-Identifier: MIT
#include "engine/app/HeadlessFrontEnd.h"

#include <chrono>

#include "engine/app/Engine.h"
#include "engine/app/FrameStats.h"
#include "engine/app/Gamepads.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"

namespace zv {

// Runs the engine with no window and no sleep between frames, until the frame count is reached or
// the engine asks to quit. When the caller passes frame statistics, profiling is on and each
// frame's wall time is recorded. The quit message is sent after the last frame and before the
// controllers close.
int HeadlessFrontEnd::Run(Engine& engine, const FrontEndOptions& options) {
    if (!options.screenshot.empty()) {
        Log::Error("Headless runs draw nothing: --screenshot needs the window front end");
        return 2;
    }
    int frames = options.frames > 0 ? options.frames : DEFAULT_FRAMES;
    // Controllers need no display; each frame polls them.
    bool pads = Gamepads::Open();
    FrameProfile::SetOn(options.frameStats != nullptr);
    for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
        auto began = std::chrono::steady_clock::now();
        FrameProfile::Begin();
        engine.Frame();
        if (options.frameStats)
            options.frameStats->Add(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count(),
                FrameProfile::Line());
    }
    // Profiling is switched off before the quit message, so shutdown work is not profiled.
    FrameProfile::SetOn(false);
    engine.SendApplicationQuit();
    if (pads)
        Gamepads::Close();
    return 0;
}

}  // namespace zv
