// SPDX-License-Identifier: MIT
// Game and real time as the frame loop sees it. The front end sets these
// once per frame; components only read them (and set timeScale and
// targetFrameRate).
#pragma once

#include <cstdint>

namespace zv {

struct Time {
    static inline float timeScale = 1.0f;
    // Scaled seconds of this frame (fixedDeltaTime inside a fixed step).
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float fixedDeltaTime = 0.02f;
    // Longest stretch of game time one frame may simulate.
    static inline float maximumDeltaTime = 0.3333333f;
    // Game seconds since start (stops while timeScale is 0).
    static inline double time = 0.0;
    static inline double fixedTime = 0.0;
    static inline double realtimeSinceStartup = 0.0;
    static inline int targetFrameRate = 60;
    static inline int64_t frameCount = 0;
    static inline int64_t fixedStepCount = 0;
    static inline bool inFixedTimeStep = false;

    static void Reset();
};

}  // namespace zv
