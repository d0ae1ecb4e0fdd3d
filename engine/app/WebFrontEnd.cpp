// SPDX-License-Identifier: MIT
#include "engine/app/WebFrontEnd.h"

#include <algorithm>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/app/Engine.h"
#include "engine/app/Gamepads.h"
#include "engine/app/Window.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/ServiceThread.h"
#include "engine/platform/Worker.h"
#include "engine/render/Renderer.h"

namespace zv {

namespace {
// A browser frame comes a little early or late; a frame is run once its
// time has nearly come, so a 60 Hz display gives every second one at 30.
constexpr double EARLY_MS = 4.0;

// The page's size in CSS pixels: the window's size in points.
EM_JS(int, zv_page_width, (), { return window.innerWidth | 0; });
EM_JS(int, zv_page_height, (), { return window.innerHeight | 0; });
// Whether the browser draws WebGL on the CPU (SwiftShader, or a renderer
// that says it is software), asked of a canvas of its own before the game's
// context exists: multisampling would cost such a renderer every frame.
EM_JS(int, zv_software_webgl, (), {
    try {
        var gl = document.createElement('canvas').getContext('webgl2');
        if (!gl)
            return 0;
        var info = gl.getExtension('WEBGL_debug_renderer_info');
        var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
        var lose = gl.getExtension('WEBGL_lose_context');
        if (lose)
            lose.loseContext();
        return new RegExp('swiftshader|llvmpipe|software', 'i').test(name) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// Milliseconds since the page began to load.
EM_JS(double, zv_page_ms, (), { return performance.now(); });

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    // A hidden tab is the application going to the background.
    Engine* engine = Engine::Current();
    if (engine)
        engine->SendApplicationPause(event->hidden != 0);
    return EM_FALSE;
}
}  // namespace

WebFrontEnd::WebFrontEnd() = default;
WebFrontEnd::~WebFrontEnd() = default;

int WebFrontEnd::Run(Engine& engine, const FrontEndOptions& options) {
    engine_ = &engine;
    options_ = options;
    WindowOptions windowOptions;
    windowOptions.title = options.title;
    windowOptions.width = std::max(zv_page_width(), 1);
    windowOptions.height = std::max(zv_page_height(), 1);
    windowOptions.samples = zv_software_webgl() ? 0 : 4;
    window_ = Window::Open(windowOptions);
    if (!window_) {
        Log::Error("No WebGL 2 context: this browser cannot show the game");
        return 1;
    }
    Gamepads::Open();
    if (!SdlAudioDevice::Open())
        Log::Warning("Playing without sound");
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    // The browser calls Tick at its display's rate; Tick keeps to the game's.
    emscripten_set_main_loop_arg(&WebFrontEnd::Tick, this, 0, EM_FALSE);
    return 0;
}

void WebFrontEnd::Tick(void* self) {
    static_cast<WebFrontEnd*>(self)->Frame();
}

void WebFrontEnd::Frame() {
    if (ended_)
        return;
    double now = zv_page_ms();
    double frameMs = 1000.0 / std::max(Time::targetFrameRate, 1);
    if (frames_ > 0 && now - lastMs_ < frameMs - EARLY_MS)
        return;
    double elapsed = frames_ == 0 ? frameMs / 1000.0 : (now - lastMs_) / 1000.0;
    lastMs_ = now;

    window_->PollEvents(engine_);
    window_->UpdateScreenSize();
    // What a thread would have done by now: the services' due jobs (their
    // events are delivered in this frame), then the worker's jobs (their
    // completions run in this frame's step 3, as headless).
    ServiceThread::RunDue();
    if (fixedFrames) {
        engine_->Frame();
    } else {
        Worker::Drain();
        engine_->Frame(elapsed);
    }
    ++frames_;
    if (afterFrame)
        afterFrame();
    // When the page is first worth looking at (the loading screen draws no
    // interface; the first screen does), for the load time measured.
    if (frames_ == 1)
        Log::Info("Web: first frame drawn ", static_cast<long>(zv_page_ms()),
                  " ms after the page began to load");
    if (!interfaceShown_ && engine_->scene().GetSystem<Renderer>().stats().uiQuads > 0) {
        interfaceShown_ = true;
        Log::Info("Web: first frame with the interface drawn ", static_cast<long>(zv_page_ms()),
                  " ms after the page began to load (frame ", frames_, ")");
    }
    bool finished = engine_->quitRequested() || (options_.frames > 0 && frames_ >= options_.frames);
    if (finished) {
        ended_ = true;
        engine_->SendApplicationQuit();
        emscripten_cancel_main_loop();
        Log::Info("Web: the game has ended after ", frames_, " frames");
    }
}

}  // namespace zv
