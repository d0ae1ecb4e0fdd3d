// SPDX-License-Identifier: MIT
// Work posted from any thread, run on the main thread at the start of the
// next frame (after input). Worker threads complete requests through it.
#pragma once

#include <functional>

namespace zv {

class MainThread {
public:
    static void Post(std::function<void()> task);
    // Runs what was posted before this call; tasks posted meanwhile wait
    // for the next frame.
    static void RunPosted();
    static void Clear();
};

}  // namespace zv
