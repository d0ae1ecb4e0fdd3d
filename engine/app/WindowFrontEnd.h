// SPDX-License-Identifier: MIT
// Runs the game in a desktop window: real time, vsync with a cap at
// Time::targetFrameRate, sound through the SDL2 audio device, and the
// renderer drawing every frame. Closing the window (or the game asking to
// quit, or --frames running out) ends the run; --screenshot then writes the
// last drawn frame.
#pragma once

#include "engine/app/FrontEnd.h"

namespace zv {

class WindowFrontEnd : public FrontEnd {
public:
    int Run(Engine& engine, const FrontEndOptions& options) override;
};

}  // namespace zv
