// SPDX-License-Identifier: MIT
// Tweens: a value of a transform or widget driven from where it is now to a
// target over a duration, eased (OUT_QUAD unless set), in game time unless
// set to real time. The completion callback runs once, after the final
// value is set, and may start other tweens. A tween whose target is
// destroyed is dropped without calling it; Kill drops a target's tweens.
//
//   Tween::Move(coin.transform(), dest, 0.5f).OnComplete([this] { VibCoin(); });
#pragma once

#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/anim/Ease.h"

namespace zv {

class Component;
class GameObject;
class Graphic;
class RectTransform;
class Transform;
struct TweenState;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& OnComplete(std::function<void()> callback);
    TweenHandle& SetUnscaledTime(bool unscaled);
    // Waits this long (in the tween's time) before moving.
    TweenHandle& SetDelay(float seconds);
    // Still running (not completed, killed or dropped with its target).
    bool IsActive() const;
    // Stops it where it is; with complete, jumps to the end and calls back.
    void Kill(bool complete = false);

private:
    std::shared_ptr<TweenState> state_;
};

class Tween {
public:
    static TweenHandle Move(Transform& target, glm::vec3 to, float duration);
    static TweenHandle MoveAnchored(RectTransform& target, glm::vec2 to, float duration);
    static TweenHandle Scale(Transform& target, glm::vec3 to, float duration);
    // Alpha of the colour of an Image or Text.
    static TweenHandle Fade(Graphic& target, float alpha, float duration);

    // Drops every tween on the object (any kind); returns how many.
    static int Kill(GameObject& target, bool complete = false);
    static int Kill(Transform& target, bool complete = false);
    static int Kill(Component& target, bool complete = false);
};

}  // namespace zv
