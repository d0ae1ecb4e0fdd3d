// SPDX-License-Identifier: MIT
#include "engine/platform/PlatformEvents.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace zv {

namespace {
// Carries events from any thread to listeners on the main thread. Push appends to a queue guarded
// by queueMutex; Deliver empties it and looks up each event's listener by source id.
std::atomic<uint64_t> nextSource{1};
std::mutex queueMutex;
std::vector<PlatformEvent> queue;
// Touched on the main thread only.
std::map<uint64_t, PlatformEvents::Listener> listeners;
}  // namespace

uint64_t PlatformEvents::NewSource() {
    // Relaxed order is enough, since the atomic addition alone keeps ids distinct.
    return nextSource.fetch_add(1, std::memory_order_relaxed);
}

void PlatformEvents::Push(PlatformEvent event) {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(event));
}

void PlatformEvents::Listen(uint64_t source, Listener listener) {
    listeners[source] = std::move(listener);
}

void PlatformEvents::Forget(uint64_t source) {
    listeners.erase(source);
}

void PlatformEvents::Deliver() {
    std::vector<PlatformEvent> events;
    {
        std::lock_guard lock(queueMutex);
        // Taking the whole batch frees the mutex before listeners run; a listener calling Push
        // would otherwise deadlock.
        events.swap(queue);
    }
    for (const PlatformEvent& event : events) {
        // Looked up per event, so a Forget by one listener already affects later events of this
        // batch.
        auto it = listeners.find(event.source);
        if (it == listeners.end())
            continue;
        // A copy: the listener may forget its source or listen anew.
        Listener listener = it->second;
        listener(event);
    }
}

void PlatformEvents::Clear() {
    {
        std::lock_guard lock(queueMutex);
        queue.clear();
    }
    listeners.clear();
}

size_t PlatformEvents::Pending() {
    std::lock_guard lock(queueMutex);
    return queue.size();
}

}  // namespace zv
