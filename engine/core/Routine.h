// SPDX-License-Identifier: MIT
// Resumable routines on C++20 coroutines. A function returning Routine may
// co_await the waits below or another Routine (run as a child, resumed when
// it ends). Start one with Component::StartRoutine: its first step runs
// inside that call. Rules:
//  - pass coroutine parameters by value; references into the caller dangle
//    once the routine is suspended;
//  - a routine stops (its frame is destroyed, locals released) when its
//    owner's object is deactivated or destroyed, or on StopRoutine.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/AsyncRequest.h"
#include "engine/core/Object.h"

namespace zv {

class Routine;

enum class WaitKind { NONE, NEXT_FRAME, FIXED_STEP, GAME_SECONDS, REAL_SECONDS, REQUEST, PREDICATE };

struct RoutineEntry;

struct RoutinePromise {
    RoutineEntry* entry = nullptr;
    std::coroutine_handle<RoutinePromise> parent;

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

using RoutineCoroutine = std::coroutine_handle<RoutinePromise>;

struct RoutineEntry {
    uint64_t id = 0;
    RoutineCoroutine root;
    RoutineCoroutine leaf;
    std::shared_ptr<ObjectHandle> owner;
    WaitKind wait = WaitKind::NONE;
    double until = 0.0;
    int64_t sinceFrame = 0;
    int64_t sinceStep = 0;
    std::shared_ptr<AsyncRequest> request;
    std::function<bool()> predicate;
    bool running = false;
    bool finished = false;
    bool stopped = false;
};

class Routine {
public:
    using promise_type = RoutinePromise;

    Routine() = default;
    explicit Routine(RoutineCoroutine h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    RoutineCoroutine Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(RoutineCoroutine parent) noexcept;
    void await_resume() const noexcept {}

private:
    RoutineCoroutine handle_;
};

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// Waits. Each suspends the routine until the condition holds; the check runs
// in the routine phase of a later frame (or after a later physics step).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const noexcept;
    void await_resume() const noexcept {}
};
// Seconds of game time: stands still while Time::timeScale is 0.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const noexcept;
    void await_resume() const noexcept {}
};
// The waits holding a payload have constructors: GCC 12 destroys an
// aggregate-initialised temporary in a co_await expression twice, which
// double-frees a shared_ptr or std::function member. Awaiters of your own
// with such members need a constructor for the same reason. The same
// compiler destroys a lambda written inside a co_await expression twice, so
// a predicate whose captures own something (a shared_ptr, a string) is named
// first: `auto ready = [request] { ... }; co_await WaitUntil{ready};`.
// Captures of `this`, pointers and numbers are safe either way.
struct WaitUntilDone {
    WaitUntilDone(std::shared_ptr<AsyncRequest> r) : request(std::move(r)) {}
    std::shared_ptr<AsyncRequest> request;
    bool await_ready() const noexcept { return !request || request->IsDone(); }
    void await_suspend(RoutineCoroutine h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(RoutineCoroutine h) noexcept;
    void await_resume() const noexcept {}
};

// Owns every started routine of a scene and resumes them in their phases.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Routine routine, const Object* owner);
    void Stop(uint64_t id);
    void StopAllFor(const Object* owner);
    void StopEverything();
    // After a frame's Update phase: next-frame, time, request and predicate waits.
    void RunFrameWaits();
    // After each physics step.
    void RunFixedWaits();
    bool IsRunning(uint64_t id) const;
    size_t count() const { return entries_.size(); }

private:
    void Resume(RoutineEntry& entry);
    void Sweep();
    void Kill(RoutineEntry& entry);
    // Calls `visit` for each entry neither stopped nor running.
    template <class Fn>
    void ScanWaiting(Fn&& visit);

    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace zv
