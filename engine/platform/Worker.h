// SPDX-License-Identifier: MIT
// One background thread that runs posted jobs in order (file reads, HTTP).
// Results go back to the main thread through MainThread::Post.
#pragma once

#include <functional>

namespace zv {

class Worker {
public:
    static void Post(std::function<void()> job);
    // Blocks until every job posted so far has run (tests, shutdown).
    static void Drain();
    static void Shutdown();
};

}  // namespace zv
