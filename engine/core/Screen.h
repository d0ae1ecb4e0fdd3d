// SPDX-License-Identifier: MIT
// Size of the screen in pixels, as the front end reports it. Headless runs
// keep the portrait phone size the game is authored for.
#pragma once

namespace zv {

struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    static inline float dpi = 160.0f;
    static void Reset() {
        width = 1080;
        height = 1920;
        dpi = 160.0f;
    }
};

}  // namespace zv
