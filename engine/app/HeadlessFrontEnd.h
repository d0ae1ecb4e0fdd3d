// SPDX-License-Identifier: MIT
// Runs frames as fast as it can with a simulated clock: each frame advances
// exactly 1/targetFrameRate seconds of real and (scaled) game time.
#pragma once

#include "engine/app/FrontEnd.h"

namespace zv {

class HeadlessFrontEnd : public FrontEnd {
public:
    // Without a frame count, a headless run stops after this many frames.
    static constexpr int DEFAULT_FRAMES = 600;
    int Run(Engine& engine, const FrontEndOptions& options) override;
};

}  // namespace zv
