// SPDX-License-Identifier: MIT
// Plays named states of an AnimatorController on its object and the objects
// below it. Play(name) (re)starts a state from its beginning and poses it at
// once; the AnimatorSystem advances every enabled, active animator after the
// frame's Updates, in game time, or in real time with useUnscaledTime (so
// screen transitions run while the game is paused at time scale 0).
//
// Events fire once each time the playhead passes their time, in time order,
// however far one frame jumps; a looping state fires them again each cycle.
// An event calls its operation on every component of the animator's object
// that has it. An event that deactivates, disables or destroys its own
// object, or plays another state, ends this frame's processing safely.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace zv {

class Animator : public Component {
public:
    std::shared_ptr<AnimatorController> controller;
    bool useUnscaledTime = false;

    // Unknown names are logged and leave the current state playing.
    void Play(const std::string& state);
    // Whether a state is running (a non-looping state stops at its end).
    bool IsPlaying() const { return state_ != nullptr && !finished_; }
    bool IsPlaying(const std::string& state) const { return IsPlaying() && currentState() == state; }
    const std::string& currentState() const;
    // Seconds into the current state.
    float stateTime() const { return time_; }
    // Fraction of the state played, counting loops (1.5 = halfway through the second cycle).
    float normalizedTime() const;

    // Moves the playhead by dt seconds (> 0), posing tracks and firing events.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ApplyPose(float t);
    // Fires events with from < time <= to (from inclusive when includeFrom).
    // False when an event ended processing.
    bool FireEvents(float from, float to, bool includeFrom);
    bool StillRunning(uint64_t playSerial) const;
    void WarnOnce(const std::string& key, const std::string& message);

    // Holds the controller whose state is playing, even if `controller` is
    // replaced meanwhile.
    std::shared_ptr<AnimatorController> playing_;
    const AnimatorState* state_ = nullptr;
    float time_ = 0.0f;
    int loops_ = 0;
    bool finished_ = false;
    // Events at time 0 fire on the first advance after Play.
    bool fresh_ = false;
    uint64_t playSerial_ = 0;
    std::set<std::string> warned_;
};

}  // namespace zv
