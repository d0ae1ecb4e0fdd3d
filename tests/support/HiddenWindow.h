// SPDX-License-Identifier: MIT
// The hidden window that drawing tests open: its GL context current, no
// vsync, no multisampling. Empty where SDL cannot open one (no display with
// OpenGL 3.3); the test then skips with NO_GL_DISPLAY.
#pragma once

#include <memory>

#include "engine/app/Window.h"

namespace zvtest {

inline constexpr const char* NO_GL_DISPLAY =
    "SDL cannot open a display with OpenGL 3.3 here; run under xvfb-run";

inline std::unique_ptr<zv::Window> OpenHiddenWindow(int width, int height) {
    zv::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.samples = 0;
    return zv::Window::Open(options);
}

}  // namespace zvtest
