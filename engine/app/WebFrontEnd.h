// SPDX-License-Identifier: MIT
// Runs the game in a web page (the browser build): the frame loop is the
// browser's (emscripten_set_main_loop on requestAnimationFrame), each frame
// at most Time::targetFrameRate times a second; the canvas fills the page at
// any shape; sound through SDL's web audio, which the page starts at the
// first tap or key (browsers keep it silent until then). There are no
// threads: at the start of every frame the worker's jobs and the services'
// due jobs run on the main thread, so requests complete where a headless
// frame sees them complete.
//
// Run() starts the loop and returns at once; the engine and this front end
// must live as long as the page (the browser ends the program).
#pragma once

#include <functional>
#include <memory>

#include "engine/app/FrontEnd.h"

namespace zv {

class Window;

class WebFrontEnd : public FrontEnd {
public:
    WebFrontEnd();
    ~WebFrontEnd() override;
    int Run(Engine& engine, const FrontEndOptions& options) override;

    // Frames of exactly 1/targetFrameRate, as headless, instead of the real
    // time between them: the same page and URL give the same frames (the
    // page's replays).
    bool fixedFrames = false;
    // Runs after every frame (the page watches a replay's outcome).
    std::function<void()> afterFrame;

private:
    static void Tick(void* self);
    void Frame();

    Engine* engine_ = nullptr;
    FrontEndOptions options_;
    std::unique_ptr<Window> window_;
    double lastMs_ = 0.0;
    int frames_ = 0;
    bool ended_ = false;
    bool interfaceShown_ = false;
};

}  // namespace zv
