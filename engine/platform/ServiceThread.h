// SPDX-License-Identifier: MIT
// A thread of a desktop service form: runs posted jobs after a delay of real
// time, in order of their due time. Desktop SDK stand-ins do their work here
// and hand the results to the game through PlatformEvents, as real SDKs
// deliver theirs from threads of their own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace zv {

class ServiceThread {
public:
    ServiceThread() = default;
    // Jobs not yet due are dropped; the thread is joined.
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Any thread. The thread starts with the first job.
    void Post(double delaySeconds, std::function<void()> job);
#ifdef __EMSCRIPTEN__
    // The browser has no threads: the page's frame runs every job now due
    // on the main thread, before the engine's frame (WebServiceThread.cpp).
    static void RunDue();
#endif

private:
    using Clock = std::chrono::steady_clock;
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    // Due time, then posting order.
    std::multimap<Clock::time_point, std::function<void()>> jobs_;
    std::thread thread_;
    bool stop_ = false;
};

}  // namespace zv
