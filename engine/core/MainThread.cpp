// SPDX-License-Identifier: MIT
#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace zv {

namespace {
// Holds tasks under a mutex until RunPosted runs them, in posting order, on its caller's thread.
std::mutex queueMutex;
std::vector<std::function<void()>> queue;
}  // namespace

void MainThread::Post(std::function<void()> task) {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(task));
}

void MainThread::RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(queueMutex);
        tasks.swap(queue);
    }
    // Runs without the lock, so a task can call Post without a deadlock.
    for (auto& t : tasks)
        t();
}

void MainThread::Clear() {
    std::lock_guard lock(queueMutex);
    queue.clear();
}

}  // namespace zv
