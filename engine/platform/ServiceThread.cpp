// SPDX-License-Identifier: MIT
#include "engine/platform/ServiceThread.h"

namespace zv {

// Runs posted jobs one at a time on a single thread, earliest due time first. Post and Loop share
// the job map under the mutex, and the condition variable wakes the loop for new work or stopping.
// Destruction drops waiting jobs, but the join waits for a job already running.
ServiceThread::~ServiceThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ServiceThread::Post(double delaySeconds, std::function<void()> job) {
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(delaySeconds > 0.0 ? delaySeconds : 0.0));
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace(due, std::move(job));
        if (!thread_.joinable())
            thread_ = std::thread([this] { Loop(); });
    }
    // The new job may be due before the one being waited for, so the loop must look again.
    wake_.notify_all();
}

void ServiceThread::Loop() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (jobs_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = jobs_.begin();
        // A copy: the job (and its key) may go while the lock is released.
        Clock::time_point due = first->first;
        if (Clock::now() < due) {
            wake_.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(first->second);
        jobs_.erase(first);
        // Unlocked while the job runs, so it can itself call Post.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace zv
