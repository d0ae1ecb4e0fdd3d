// SPDX-License-Identifier: MIT
#include "engine/anim/Tween.h"

#include "engine/anim/TweenState.h"
#include "engine/anim/TweenSystem.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace zv {

// Starts tweens and lets callers adjust or stop them. The Tween functions that start one go
// through Start, which fills a TweenState, hands it to the scene's TweenSystem and wraps the same
// state in a TweenHandle, so a change made through the handle is seen at the system's next step.
// TweenState reads and writes the animated value as a vec3 whatever the kind. Current and Set
// dereference the target, so it must exist when either is called. Setters on an empty handle do
// nothing.
bool TweenState::HasTarget() const {
    if (!object)
        return false;
    // Widget kinds write through the component, so that reference has to be live as well as the
    // object's.
    if (kind == Kind::MOVE_ANCHORED || kind == Kind::FADE)
        return static_cast<bool>(component);
    return true;
}

glm::vec3 TweenState::Current() const {
    switch (kind) {
        case Kind::MOVE:
            return object->transform().localPosition();
        case Kind::SCALE:
            return object->transform().localScale();
        case Kind::MOVE_ANCHORED:
            return glm::vec3(static_cast<RectTransform*>(component.Get())->anchoredPosition, 0.0f);
        case Kind::FADE:
            // Alpha fills all three lanes, as Fade does with its target value; Set uses only x.
            return glm::vec3(static_cast<Graphic*>(component.Get())->color.w);
    }
    return glm::vec3(0.0f);
}

void TweenState::Set(glm::vec3 value) {
    switch (kind) {
        case Kind::MOVE:
            object->transform().SetLocalPosition(value);
            break;
        case Kind::SCALE:
            object->transform().SetLocalScale(value);
            break;
        case Kind::MOVE_ANCHORED:
            static_cast<RectTransform*>(component.Get())->anchoredPosition = glm::vec2(value);
            break;
        case Kind::FADE:
            static_cast<Graphic*>(component.Get())->color.w = value.x;
            break;
    }
}

void TweenState::Complete() {
    if (!active)
        return;
    // Cleared before the callback runs, so a Kill or Complete on this tween from inside it finds
    // the tween already ended.
    active = false;
    if (HasTarget())
        Set(to);
    // Moved out first: the callback may start a tween that reuses this slot's memory.
    auto callback = std::move(onComplete);
    onComplete = nullptr;
    if (callback)
        callback();
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (state_)
        state_->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (state_)
        state_->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) {
    if (state_)
        state_->unscaled = unscaled;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Ignored once AfterUpdate has started the movement. Called during the wait, it replaces
    // whatever is left of the delay.
    if (state_ && !state_->started)
        state_->delay = std::max(seconds, 0.0f);
    return *this;
}

bool TweenHandle::IsActive() const {
    return state_ && state_->active && state_->HasTarget();
}

void TweenHandle::Kill(bool complete) {
    if (!state_ || !state_->active)
        return;
    if (complete) {
        state_->Complete();
    } else {
        state_->active = false;
        // A handle can keep this state alive long after the tween ends; dropping the callback
        // releases what it captured now.
        state_->onComplete = nullptr;
    }
}

namespace {
TweenHandle Start(GameObject& object, Component* component, TweenState::Kind kind, glm::vec3 to,
                  float duration) {
    auto state = std::make_shared<TweenState>();
    state->kind = kind;
    state->object = &object;
    state->component = component;
    state->to = to;
    // A negative duration becomes 0, which AfterUpdate completes on the first step after any
    // delay.
    state->duration = std::max(duration, 0.0f);
    // Needs the object and component set above. AfterUpdate reads the start value again when
    // movement begins, so a delayed tween leaves from wherever the target is by then.
    state->from = state->Current();
    object.scene().GetSystem<TweenSystem>().Add(state);
    return TweenHandle(state);
}
}  // namespace

TweenHandle Tween::Move(Transform& target, glm::vec3 to, float duration) {
    return Start(target.gameObject(), nullptr, TweenState::Kind::MOVE, to, duration);
}

TweenHandle Tween::MoveAnchored(RectTransform& target, glm::vec2 to, float duration) {
    return Start(target.gameObject(), &target, TweenState::Kind::MOVE_ANCHORED, glm::vec3(to, 0.0f),
                 duration);
}

TweenHandle Tween::Scale(Transform& target, glm::vec3 to, float duration) {
    return Start(target.gameObject(), nullptr, TweenState::Kind::SCALE, to, duration);
}

TweenHandle Tween::Fade(Graphic& target, float alpha, float duration) {
    return Start(target.gameObject(), &target, TweenState::Kind::FADE, glm::vec3(alpha), duration);
}

int Tween::Kill(GameObject& target, bool complete) {
    return target.scene().GetSystem<TweenSystem>().Kill(target, complete);
}

int Tween::Kill(Transform& target, bool complete) {
    return Kill(target.gameObject(), complete);
}

// Acts on the whole object: tweens of its transform and of its other components end too.
int Tween::Kill(Component& target, bool complete) {
    return Kill(target.gameObject(), complete);
}

}  // namespace zv
