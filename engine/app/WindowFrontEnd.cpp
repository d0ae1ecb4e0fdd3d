// SPDX-License-Identifier: MIT
#include "engine/app/WindowFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/app/FrameStats.h"
#include "engine/app/Gamepads.h"
#include "engine/app/Window.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace zv {

// Plays the game in a window: each turn of the loop takes the events, reads the surface's size,
// runs an engine frame with the real time elapsed, swaps, and sleeps off what is left of the
// frame's time. The loop ends when the window is asked to close, the engine wants to quit or the
// frame count is reached. Then come the quit message, the optional screenshot and the closing of
// the devices, all while the window and its context still exist.
int WindowFrontEnd::Run(Engine& engine, const FrontEndOptions& options) {
    WindowOptions windowOptions;
    windowOptions.remember = options.width <= 0 && options.height <= 0;
    if (!windowOptions.remember) {
        // A side that was not given follows from the other by the aspect ratio. Multiplying before
        // dividing keeps the ratio from being cut to a whole number first.
        windowOptions.width = options.width > 0
                                  ? options.width
                                  : options.height * WindowPlacements::ASPECT_W / WindowPlacements::ASPECT_H;
        windowOptions.height = options.height > 0
                                   ? options.height
                                   : options.width * WindowPlacements::ASPECT_H / WindowPlacements::ASPECT_W;
    }
    windowOptions.title = options.title;
    windowOptions.iconPng = options.iconPng;
    windowOptions.appId = options.appId;
    std::unique_ptr<Window> window = Window::Open(windowOptions);
    if (!window) {
        Log::Error("No window could be opened; run with --headless to play without one");
        return 1;
    }
    bool pads = Gamepads::Open();
    bool sound = SdlAudioDevice::Open();
    if (!sound)
        Log::Warning("Playing without sound");
    Renderer& renderer = engine.scene().GetSystem<Renderer>();
    window->UpdateScreenSize();
    renderer.Prepare();

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double frameSeconds = 1.0 / std::max(Time::targetFrameRate, 1);
    int frames = 0;
    bool drawnSinceSwap = false;
    FrameProfile::SetOn(options.frameStats != nullptr);
    while (true) {
        auto workBegan = Clock::now();
        FrameProfile::Begin();
        {
            FrameProfile::Timer events(FrameProfile::EVENTS);
            // Closing the window leaves at once, without running another frame.
            if (!window->PollEvents(&engine))
                break;
            window->UpdateScreenSize();
        }
        auto now = Clock::now();
        // The first frame has no predecessor to measure from, so it gets the nominal length: 1/60
        // s at a target of 60.
        double elapsed = frames == 0 ? frameSeconds : std::chrono::duration<double>(now - last).count();
        last = now;
        engine.Frame(elapsed);
        ++frames;
        drawnSinceSwap = true;
        bool finished = engine.quitRequested() || (options.frames > 0 && frames >= options.frames);
        if (finished) {
            if (options.frameStats)
                options.frameStats->Add(
                    std::chrono::duration<double, std::milli>(Clock::now() - workBegan).count(),
                    FrameProfile::Line());
            // Leaves before the swap, so the last frame is still in the back buffer for the
            // screenshot.
            break;
        }
        {
            FrameProfile::Timer swap(FrameProfile::SWAP);
            window->Swap();
        }
        drawnSinceSwap = false;
        if (options.frameStats)
            options.frameStats->Add(
                std::chrono::duration<double, std::milli>(Clock::now() - workBegan).count(),
                FrameProfile::Line());
        // Vsync paces most displays; the cap holds the rate where it does not
        // (virtual displays, fast monitors).
        frameSeconds = 1.0 / std::max(Time::targetFrameRate, 1);
        // Counted from `now`, taken before the engine's frame, so the sleep covers only the
        // remainder: at 60 a second, 10 ms of work and swap leave about 6.7 ms.
        auto due =
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds));
        if (Clock::now() < due)
            std::this_thread::sleep_until(due);
    }
    FrameProfile::SetOn(false);
    engine.SendApplicationQuit();
    int code = 0;
    if (!options.screenshot.empty()) {
        // Closing the window leaves the back buffer undefined: draw once more.
        if (!drawnSinceSwap)
            engine.scene().RunDraw();
        if (!renderer.WriteScreenshot(options.screenshot))
            code = 1;
    }
    // Closes only what was opened here. The window itself goes when `window` leaves scope, after
    // these.
    if (sound)
        SdlAudioDevice::Close();
    if (pads)
        Gamepads::Close();
    return code;
}

}  // namespace zv
