// SPDX-License-Identifier: MIT
#include "engine/core/Time.h"

namespace zv {

// Puts the process-wide clock back to the values its declarations in Time.h start with, so the two
// lists must agree.
void Time::Reset() {
    timeScale = 1.0f;
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 0.3333333f;
    time = 0.0;
    fixedTime = 0.0;
    realtimeSinceStartup = 0.0;
    targetFrameRate = 60;
    frameCount = 0;
    fixedStepCount = 0;
    inFixedTimeStep = false;
}

}  // namespace zv
