// SPDX-License-Identifier: MIT
// The one point where platform services hand their events to the game.
//
// Services (the advertising SDK, the social-network SDK, achievements) work
// on threads of their own, as real SDKs do. They never call game code there:
// they push an event tagged with the id of the advert or request it belongs
// to, from any thread. The engine delivers the queue once per frame, on the
// main thread, right after the posted completions and before the fixed steps
// and Update (see docs/ARCHITECTURE.md, "Frame order"). Each event goes to
// the listener of its source; an event whose source has no listener any more
// (an advert that was replaced, a request whose owner went away) is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zv {

struct PlatformEvent {
    // The advert, request or service the event belongs to.
    uint64_t source = 0;
    // The service's own event code.
    int type = 0;
    // Payload: a message (a failure reason), a number (a count, a flag).
    std::string message;
    int64_t value = 0;
};

class PlatformEvents {
public:
    using Listener = std::function<void(const PlatformEvent&)>;

    // A fresh source id (never 0); any thread.
    static uint64_t NewSource();
    // Queues an event; any thread.
    static void Push(PlatformEvent event);
    // Main thread: the listener of a source, replacing an earlier one.
    static void Listen(uint64_t source, Listener listener);
    // Main thread: events of this source are dropped from now on.
    static void Forget(uint64_t source);
    // Main thread: delivers the events queued before this call, in order.
    // Events pushed meanwhile (also by listeners) wait for the next frame.
    static void Deliver();
    // Drops queued events and every listener (a new engine starts clean).
    static void Clear();
    // Events waiting for the next Deliver (tests).
    static size_t Pending();
};

}  // namespace zv
