// SPDX-License-Identifier: MIT
// ServiceThread in the browser build, which has no threads: jobs wait for
// their due time and run on the main thread when the page's frame calls
// RunDue(), before the engine's frame, so what they push to PlatformEvents
// is delivered in that frame's step 3.
#include <algorithm>
#include <vector>

#include "engine/platform/ServiceThread.h"

namespace zv {

namespace {
std::vector<ServiceThread*>& Live() {
    static std::vector<ServiceThread*> live;
    return live;
}
}  // namespace

ServiceThread::~ServiceThread() {
    std::erase(Live(), this);
    stop_ = true;
    jobs_.clear();
}

void ServiceThread::Post(double delaySeconds, std::function<void()> job) {
    if (stop_)
        return;
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(delaySeconds > 0.0 ? delaySeconds : 0.0));
    jobs_.emplace(due, std::move(job));
    if (std::find(Live().begin(), Live().end(), this) == Live().end())
        Live().push_back(this);
}

void ServiceThread::Loop() {
    // Only the jobs due now; one posted by a job waits for the next call,
    // as it would wait for its turn on a thread.
    Clock::time_point now = Clock::now();
    std::vector<std::function<void()>> due;
    while (!jobs_.empty() && jobs_.begin()->first <= now) {
        due.push_back(std::move(jobs_.begin()->second));
        jobs_.erase(jobs_.begin());
    }
    for (std::function<void()>& job : due)
        job();
}

void ServiceThread::RunDue() {
    // A job may end a service (and its ServiceThread): walk a copy and skip
    // the ones gone.
    std::vector<ServiceThread*> threads = Live();
    for (ServiceThread* thread : threads) {
        if (std::find(Live().begin(), Live().end(), thread) != Live().end())
            thread->Loop();
    }
}

}  // namespace zv
