// SPDX-License-Identifier: MIT
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace zv {

namespace {
// More whole cycles than this in one frame are skipped without events.
constexpr int MAX_CYCLES_PER_ADVANCE = 64;

// currentState() returns a reference, so the empty name needs storage that outlives the call.
const std::string NO_STATE;

// The track's value at time t, and for ACTIVE the held (unblended) value.
std::vector<float> Evaluate(const AnimationTrack& track, float t) {
    const auto& keys = track.keys;
    // Needs at least one key, which ApplyPose checks. Times outside the keys clamp to the first or
    // last value, so below these two tests there are at least two keys and i + 1 stays in range.
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    size_t i = 0;
    // With keys at 0, 1, 1 and 2, t = 1 stops at i = 2: the later of two keys at the same time
    // wins, which allows an instant jump.
    while (i + 1 < keys.size() && keys[i + 1].time <= t)
        ++i;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    if (track.property == TrackProperty::ACTIVE)
        return a.value;
    float span = b.time - a.time;
    float u = span > 0.0f ? EaseValue(a.ease, (t - a.time) / span) : 1.0f;
    std::vector<float> out(a.value.size());
    for (size_t k = 0; k < out.size(); ++k) {
        // A next key with fewer numbers holds the missing ones: going from a four-number COLOR to
        // a three-number one leaves alpha at a's value.
        float bv = k < b.value.size() ? b.value[k] : a.value[k];
        out[k] = a.value[k] + (bv - a.value[k]) * u;
    }
    return out;
}

// Indexes v without checking its size. That relies on Prepare(), which Play() runs first, having
// dropped keys whose value count doesn't fit the property.
void ApplyValue(GameObject& target, TrackProperty property, const std::vector<float>& v) {
    Transform& t = target.transform();
    switch (property) {
        case TrackProperty::ANCHORED_POSITION:
            if (auto* rt = target.GetComponent<RectTransform>()) {
                rt->anchoredPosition = {v[0], v[1]};
            } else {
                // Without a RectTransform the two numbers become local x and y, and z is kept.
                t.SetLocalPosition({v[0], v[1], t.localPosition().z});
            }
            break;
        case TrackProperty::LOCAL_POSITION: {
            glm::vec3 p = t.localPosition();
            for (size_t k = 0; k < v.size() && k < 3; ++k)
                p[static_cast<int>(k)] = v[k];
            t.SetLocalPosition(p);
            break;
        }
        case TrackProperty::SCALE:
            t.SetLocalScale(v.size() == 1 ? glm::vec3(v[0]) : glm::vec3(v[0], v[1], v[2]));
            break;
        case TrackProperty::ROTATION:
            t.SetLocalEulerAngles(v.size() == 1 ? glm::vec3(0.0f, 0.0f, v[0]) : glm::vec3(v[0], v[1], v[2]));
            break;
        case TrackProperty::COLOR:
            for (Graphic* g : target.GetComponents<Graphic>()) {
                // Three numbers leave each graphic its own alpha.
                g->color = glm::vec4(v[0], v[1], v[2], v.size() > 3 ? v[3] : g->color.w);
            }
            break;
        case TrackProperty::ALPHA:
            for (Graphic* g : target.GetComponents<Graphic>())
                g->color.w = v[0];
            break;
        case TrackProperty::ACTIVE: {
            bool on = v[0] >= 0.5f;
            // Poses are applied on each advance, so SetActive is called only on a real change.
            if (target.activeSelf() != on)
                target.SetActive(on);
            break;
        }
    }
}
}  // namespace

const std::string& Animator::currentState() const {
    return state_ ? state_->name : NO_STATE;
}

float Animator::normalizedTime() const {
    // Avoids dividing by a zero duration: such a state reads 0 until it finishes, then 1.
    if (!state_ || state_->duration <= 0.0f)
        return finished_ ? 1.0f : 0.0f;
    return static_cast<float>(loops_) + time_ / state_->duration;
}

void Animator::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second)
        Log::Warning("Animator on ", gameObject().name, ": ", message);
}

void Animator::Play(const std::string& name) {
    if (!controller) {
        WarnOnce("controller", "no controller to play \"" + name + "\"");
        return;
    }
    // Must come before the state is posed, since Evaluate and FireEvents depend on sorted, checked
    // data.
    controller->Prepare();
    const AnimatorState* state = controller->FindState(name);
    if (!state) {
        WarnOnce("state:" + name, "no state \"" + name + "\"");
        return;
    }
    // state_ points into the controller's own list, so playing_ has to share ownership for as long
    // as the state is in use.
    playing_ = controller;
    state_ = state;
    time_ = 0.0f;
    loops_ = 0;
    finished_ = false;
    fresh_ = true;
    // Tells an Advance or FireEvents further up the call stack that its state was replaced.
    // Comparing state pointers would miss a restart of the same state.
    ++playSerial_;
    ApplyPose(0.0f);
}

bool Animator::StillRunning(uint64_t serial) const {
    return serial == playSerial_ && !IsDestroying() && !gameObject().IsDestroying() && isActiveAndEnabled();
}

void Animator::ApplyPose(float t) {
    if (!state_)
        return;
    for (const AnimationTrack& track : state_->tracks) {
        if (track.keys.empty())
            continue;
        Transform* found = track.path.empty() ? &transform() : transform().Find(track.path);
        if (!found) {
            WarnOnce("path:" + track.path, "no object at \"" + track.path + "\" below it");
            continue;
        }
        ApplyValue(found->gameObject(), track.property, Evaluate(track, t));
    }
}

// An operation may call Play() and replace state_ and playing_, so the loop works on local copies,
// with keep holding the old controller alive until it returns.
bool Animator::FireEvents(float from, float to, bool includeFrom) {
    uint64_t serial = playSerial_;
    const AnimatorState* state = state_;
    std::shared_ptr<AnimatorController> keep = playing_;
    for (size_t i = 0; i < state->events.size(); ++i) {
        const AnimationEvent& e = state->events[i];
        // Leaving out from stops double firing: an event at 0.5 fires when the playhead moves from
        // 0.3 to 0.5, but not again from 0.5 to 0.7.
        bool after = includeFrom ? e.time >= from : e.time > from;
        if (!after || e.time > to)
            continue;
        OperationArg arg{e.text, e.number};
        // Collected before calling anything, because an operation may add or remove components
        // while the list is walked.
        std::vector<Ref<Component>> targets;
        for (auto& c : gameObject().components())
            targets.emplace_back(c.get());
        bool called = false;
        for (auto& ref : targets) {
            Component* c = ref.Get();
            if (!c || c->IsDestroying())
                continue;
            // Invoke stands left of the || so that it runs for every component; the other way
            // round, the first success would skip the rest.
            called = TypeRegistry::Get().Invoke(*c, e.operation, arg) || called;
            if (!StillRunning(serial))
                return false;
        }
        if (!called)
            WarnOnce("op:" + e.operation, "no component has an operation \"" + e.operation + "\"");
    }
    return true;
}

void Animator::Advance(float dt) {
    // No time passing (a paused game-time animator) fires nothing, not even events at 0.
    if (!state_ || finished_ || !(dt > 0.0f))
        return;
    std::shared_ptr<AnimatorController> keep = playing_;
    uint64_t serial = playSerial_;
    float duration = state_->duration;
    float from = time_;
    bool includeFrom = fresh_;
    // Cleared before posing and events, so a Play() made during them can set it again for the next
    // advance.
    fresh_ = false;

    // A looping state of zero length runs as a one-shot, which also keeps duration from being a
    // zero divisor below.
    if (!state_->loop || duration <= 0.0f) {
        float to = std::min(time_ + dt, duration);
        time_ = to;
        ApplyPose(to);
        if (!StillRunning(serial))
            return;
        if (!FireEvents(from, to, includeFrom))
            return;
        // Set only after the events, so IsPlaying() is still true inside an event at the end. If
        // an event started another state, the return above keeps this from marking the new one
        // finished.
        if (to >= duration)
            finished_ = true;
        return;
    }

    float to = time_ + dt;
    // With duration 0.5, time_ 0.4 and dt 0.8, to is 1.2: two cycles complete and time_ becomes
    // 0.2. Events then fire over 0.4 to 0.5, 0 to 0.5 and 0 to 0.2.
    int cycles = static_cast<int>(std::floor(to / duration));
    if (cycles > MAX_CYCLES_PER_ADVANCE) {
        to = std::fmod(to, duration);
        loops_ += cycles;
        time_ = to;
        ApplyPose(to);
        return;
    }
    // Moved and posed once, at the frame's final position, before any event fires; events from
    // earlier cycles therefore see that final pose.
    time_ = std::fmod(to, duration);
    ApplyPose(time_);
    if (!StillRunning(serial))
        return;
    for (int c = 0; c < cycles; ++c) {
        if (!FireEvents(from, duration, includeFrom))
            return;
        ++loops_;
        from = 0.0f;
        // After a wrap the new cycle includes time 0, which the previous stretch did not reach.
        includeFrom = true;
        to -= duration;
    }
    FireEvents(from, time_, includeFrom);
}

void Animator::Awake() {
    gameObject().scene().GetSystem<AnimatorSystem>().Add(this);
}

// Each enabling starts the default state from its beginning rather than resuming. Without a
// controller or default name nothing plays and nothing is logged.
void Animator::OnEnable() {
    if (controller && !controller->defaultState.empty())
        Play(controller->defaultState);
}

void Animator::OnDestroy() {
    // Looked up with a null check, so removal is skipped when the scene has no such system.
    if (auto* system = gameObject().scene().FindSystem<AnimatorSystem>())
        system->Remove(this);
}

ZV_REGISTER_TYPE(Animator) {
    type.Field("controller", &Animator::controller).Field("useUnscaledTime", &Animator::useUnscaledTime);
}

}  // namespace zv
