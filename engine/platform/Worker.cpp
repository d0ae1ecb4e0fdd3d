// SPDX-License-Identifier: MIT
#include "engine/platform/Worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zv {

namespace {
// The mutex guards the queue and the three flags. Loop sleeps on wake; Drain sleeps on idle.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    std::thread thread;
    bool running = false;
    bool busy = false;
    bool stop = false;

    // The state is a function-local static: at exit the thread must be
    // joined here, or destroying a joinable std::thread terminates the program.
    ~WorkerState() {
        {
            std::lock_guard lock(mutex);
            stop = true;
            wake.notify_all();
        }
        if (thread.joinable())
            thread.join();
    }

    void Loop() {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return stop || !jobs.empty(); });
            // Stopping waits for an empty queue, so jobs posted before the stop still run.
            if (jobs.empty() && stop)
                break;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            // The queue may be empty while its last job runs; busy keeps Drain waiting for that
            // job.
            busy = true;
            // Unlocked while the job runs, so others can post meanwhile and the job itself may
            // call Post.
            lock.unlock();
            job();
            lock.lock();
            busy = false;
            idle.notify_all();
        }
        running = false;
        idle.notify_all();
    }
};
WorkerState& State() {
    static WorkerState state;
    return state;
}
}  // namespace

void Worker::Post(std::function<void()> job) {
    WorkerState& s = State();
    std::lock_guard lock(s.mutex);
    s.jobs.push_back(std::move(job));
    // Starts the thread on first use and again after Shutdown. The finished thread is joined
    // first, since its handle can't be assigned over while joinable.
    if (!s.running) {
        if (s.thread.joinable())
            s.thread.join();
        s.stop = false;
        s.running = true;
        s.thread = std::thread([&s] { s.Loop(); });
    }
    s.wake.notify_one();
}

void Worker::Drain() {
    WorkerState& s = State();
    std::unique_lock lock(s.mutex);
    // Must not be called from a job: busy stays true until that job returns.
    s.idle.wait(lock, [&] { return s.jobs.empty() && !s.busy; });
}

void Worker::Shutdown() {
    WorkerState& s = State();
    {
        // The lock is released before the join because Loop needs it to leave.
        std::lock_guard lock(s.mutex);
        s.stop = true;
        s.wake.notify_all();
    }
    if (s.thread.joinable())
        s.thread.join();
    std::lock_guard lock(s.mutex);
    s.running = false;
}

}  // namespace zv
