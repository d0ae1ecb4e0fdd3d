// SPDX-License-Identifier: MIT
// The worker of the browser build, which has no threads: posted jobs wait in
// order and run on the main thread when the page's frame drains them, at the
// start of the frame, as a headless frame waits for the worker's jobs in
// flight. Their completions (MainThread::Post) then run in step 3 of that
// frame, the same point as headless, so a replay gives the same frames.
#include "engine/platform/Worker.h"

#include <deque>

namespace zv {

namespace {
std::deque<std::function<void()>>& Jobs() {
    static std::deque<std::function<void()>> jobs;
    return jobs;
}
}  // namespace

void Worker::Post(std::function<void()> job) {
    Jobs().push_back(std::move(job));
}

void Worker::Drain() {
    // A job may post more; they run too, in order.
    std::deque<std::function<void()>>& jobs = Jobs();
    while (!jobs.empty()) {
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        job();
    }
}

void Worker::Shutdown() {
    Drain();
}

}  // namespace zv
