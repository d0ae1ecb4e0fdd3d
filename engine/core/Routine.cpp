// SPDX-License-Identifier: MIT
#include "engine/core/Routine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace zv {

namespace {
// Stamps a wait on the routine's entry; the leaf is the coroutine to resume.
RoutineEntry* BeginWait(RoutineCoroutine h, WaitKind kind) {
    RoutineEntry* entry = h.promise().entry;
    entry->leaf = h;
    entry->wait = kind;
    // The frame and step in which the wait began. The scans compare against these, so a
    // next-frame, timed or physics wait cannot be met in the same frame or step that began it.
    entry->sinceFrame = Time::frameCount;
    entry->sinceStep = Time::fixedStepCount;
    // The payload of the previous wait goes here; the caller sets its own on the returned entry.
    entry->request.reset();
    entry->predicate = nullptr;
    return entry;
}
// Absorbs the float rounding of summed frame steps.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

Routine RoutinePromise::get_return_object() {
    return Routine(RoutineCoroutine::from_promise(*this));
}

void RoutinePromise::unhandled_exception() {
    Log::Error("Routine: an exception escaped a routine");
    std::abort();
}

// Picks what runs when a routine ends. A child hands control straight to its parent, inside the
// same resume call, so the parent loses no frame. A root marks its entry finished and returns to
// Resume, which then destroys the frame; the frame cannot free itself while suspended here.
std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoroutine h) noexcept {
    RoutinePromise& p = h.promise();
    if (p.parent) {
        p.entry->leaf = p.parent;
        return p.parent;
    }
    if (p.entry)
        p.entry->finished = true;
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

// The child shares its parent's entry, so a wait at any depth is stamped on that one entry and the
// scheduler resumes the innermost coroutine directly. The Routine being awaited keeps owning the
// child's frame.
std::coroutine_handle<> Routine::await_suspend(RoutineCoroutine parent) noexcept {
    RoutinePromise& child = handle_.promise();
    child.parent = parent;
    child.entry = parent.promise().entry;
    child.entry->leaf = handle_;
    return handle_;
}

void NextFrame::await_suspend(RoutineCoroutine h) const noexcept {
    BeginWait(h, WaitKind::NEXT_FRAME);
}

void WaitForFixedUpdate::await_suspend(RoutineCoroutine h) const noexcept {
    BeginWait(h, WaitKind::FIXED_STEP);
}

// At time 10.0 a wait of 0.5 sets `until` to 10.5 and is met in the first later frame whose time
// reaches it. Zero or negative seconds still wait for a later frame.
void WaitForSeconds::await_suspend(RoutineCoroutine h) const noexcept {
    BeginWait(h, WaitKind::GAME_SECONDS)->until = Time::time + seconds;
}

void WaitForSecondsRealtime::await_suspend(RoutineCoroutine h) const noexcept {
    BeginWait(h, WaitKind::REAL_SECONDS)->until = Time::realtimeSinceStartup + seconds;
}

// The entry shares ownership of the request, so it outlives other holders while the routine waits.
void WaitUntilDone::await_suspend(RoutineCoroutine h) noexcept {
    BeginWait(h, WaitKind::REQUEST)->request = request;
}

void WaitUntil::await_suspend(RoutineCoroutine h) noexcept {
    BeginWait(h, WaitKind::PREDICATE)->predicate = predicate;
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

// Runs the first step before returning, so the handle may name a routine that has already ended.
// An invalid routine gives the empty handle, id 0. Without an owner, neither StopAllFor nor the
// scan's owner check ends the routine.
RoutineHandle RoutineScheduler::Start(Routine routine, const Object* owner) {
    if (!routine.valid())
        return {};
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    entry->root = routine.Release();
    entry->leaf = entry->root;
    entry->root.promise().entry = entry.get();
    if (owner)
        entry->owner = owner->Handle();
    // The first step may start further routines and grow entries_; the entry itself stays put on
    // the heap, so this pointer holds.
    RoutineEntry* raw = entry.get();
    entries_.push_back(std::move(entry));
    Resume(*raw);
    // The id is copied before the sweep, which may free the entry.
    RoutineHandle handle{raw->id};
    if (depth_ == 0)
        Sweep();
    return handle;
}

// While `running` is set, Kill only marks the entry, because a coroutine's frame must not be
// destroyed during its own step. A stop asked for in the step is carried out here once it returns.
// The raised depth_ keeps nested calls from sweeping the entry away.
void RoutineScheduler::Resume(RoutineEntry& entry) {
    entry.wait = WaitKind::NONE;
    entry.running = true;
    ++depth_;
    entry.leaf.resume();
    --depth_;
    entry.running = false;
    if (entry.finished || entry.stopped)
        Kill(entry);
}

void RoutineScheduler::Kill(RoutineEntry& entry) {
    entry.stopped = true;
    if (entry.running)
        return;  // destroyed once its current step returns
    if (entry.root) {
        // Emptied before the destroy, so a destructor in the frame that leads back to Kill finds
        // nothing to destroy twice. Destroying the root also releases children it is awaiting,
        // through the Routine objects held in its frame.
        RoutineCoroutine root = std::exchange(entry.root, {});
        entry.leaf = {};
        root.destroy();
    }
    entry.request.reset();
    entry.predicate = nullptr;
}

void RoutineScheduler::Sweep() {
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; });
}

void RoutineScheduler::Stop(uint64_t id) {
    for (auto& e : entries_) {
        if (e->id == id && !e->stopped)
            Kill(*e);
    }
    if (depth_ == 0)
        Sweep();
}

// Matches by shared handle, so the owner must be the same object that was passed to Start. Unowned
// routines are left alone.
void RoutineScheduler::StopAllFor(const Object* owner) {
    if (!owner)
        return;
    const ObjectHandle* h = owner->Handle().get();
    // Indexed because Kill runs destructors of the routine's locals, and one that starts a routine
    // may reallocate the list.
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        if (!e.stopped && e.owner.get() == h)
            Kill(e);
    }
    if (depth_ == 0)
        Sweep();
}

void RoutineScheduler::StopEverything() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->stopped)
            Kill(*entries_[i]);
    }
    if (depth_ == 0)
        Sweep();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    for (auto& e : entries_) {
        if (e->id == id)
            return !e->stopped;
    }
    return false;
}

template <class Fn>
void RoutineScheduler::ScanWaiting(Fn&& visit) {
    // Held above zero for the whole scan so that routines started or stopped
    // from a step or a predicate never sweep the list under the loop; those
    // started during the scan wait for the next one.
    ++depth_;
    size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        if (!e.stopped && !e.running)
            visit(e);
    }
    --depth_;
    Sweep();
}

void RoutineScheduler::RunFrameWaits() {
    ScanWaiting([this](RoutineEntry& e) {
        // The owner has been deleted: its handle remains but points at nothing.
        if (e.owner && !e.owner->ptr) {
            Kill(e);
            return;
        }
        bool ready = false;
        bool laterFrame = Time::frameCount > e.sinceFrame;
        switch (e.wait) {
            case WaitKind::NEXT_FRAME:
                ready = laterFrame;
                break;
            case WaitKind::GAME_SECONDS:
                ready = laterFrame && Time::time + TIME_EPSILON >= e.until;
                break;
            case WaitKind::REAL_SECONDS:
                ready = laterFrame && Time::realtimeSinceStartup + TIME_EPSILON >= e.until;
                break;
            case WaitKind::REQUEST:
                // Unlike the timed waits, a request or predicate may be met in the frame that
                // began the wait, if it began before this scan.
                ready = !e.request || e.request->IsDone();
                break;
            case WaitKind::PREDICATE:
                // A predicate may stop its own routine; the entry counts as
                // running so its std::function outlives the call.
                e.running = true;
                ready = !e.predicate || e.predicate();
                e.running = false;
                // Kill was put off while `running` was set; this second call destroys the frame.
                if (e.stopped) {
                    Kill(e);
                    return;
                }
                break;
            case WaitKind::FIXED_STEP:
            case WaitKind::NONE:
                break;
        }
        if (ready)
            Resume(e);
    });
}

void RoutineScheduler::RunFixedWaits() {
    ScanWaiting([this](RoutineEntry& e) {
        if (e.wait == WaitKind::FIXED_STEP && Time::fixedStepCount > e.sinceStep)
            Resume(e);
    });
}

}  // namespace zv
