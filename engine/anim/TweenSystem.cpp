// SPDX-License-Identifier: MIT
#include "engine/anim/TweenSystem.h"

#include <algorithm>

#include "engine/anim/TweenState.h"
#include "engine/core/Time.h"

namespace zv {

// Steps the scene's tweens and removes the ended ones. AfterUpdate walks tweens_ while updating_
// is set; during that time Add puts new tweens into added_, so the walked vector does not grow
// under the loop, and they are merged at the end. Kill ends tweens in both lists but leaves the
// erasing to AfterUpdate.
void TweenSystem::Add(std::shared_ptr<TweenState> tween) {
    (updating_ ? added_ : tweens_).push_back(std::move(tween));
}

int TweenSystem::Kill(const GameObject& target, bool complete) {
    // Collected first: completing one may start or kill others.
    std::vector<std::shared_ptr<TweenState>> matching;
    for (auto* list : {&tweens_, &added_}) {
        for (auto& t : *list) {
            if (t->active && t->object.Get() == &target)
                matching.push_back(t);
        }
    }
    for (auto& t : matching) {
        if (complete) {
            // An earlier callback in this loop may already have ended this one; Complete then
            // returns without effect.
            t->Complete();
        } else {
            t->active = false;
            t->onComplete = nullptr;
        }
    }
    return static_cast<int>(matching.size());
}

size_t TweenSystem::activeCount() const {
    auto live = [](const std::shared_ptr<TweenState>& t) { return t->active && t->HasTarget(); };
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), live) +
                               std::count_if(added_.begin(), added_.end(), live));
}

void TweenSystem::AfterUpdate() {
    updating_ = true;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<TweenState> t = tweens_[i];
        if (!t->active)
            continue;
        if (!t->HasTarget()) {
            t->active = false;
            t->onComplete = nullptr;
            continue;
        }
        float dt = t->unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
        if (t->delay > 0.0f) {
            t->delay -= dt;
            if (t->delay > 0.0f)
                continue;
            // Time past the end of the delay goes into the movement: 0.010 s left and a 0.016 s
            // frame give dt = 0.006.
            dt = -t->delay;
            t->delay = 0.0f;
        }
        if (!t->started) {
            t->started = true;
            t->from = t->Current();
        }
        t->elapsed += dt;
        // A zero duration goes straight to 1, which avoids dividing by zero.
        float u = t->duration > 0.0f ? std::min(t->elapsed / t->duration, 1.0f) : 1.0f;
        if (u >= 1.0f) {
            // Writes the target value itself, so the end carries no rounding from the curve or the
            // mix.
            t->Complete();
        } else {
            t->Set(glm::mix(t->from, t->to, EaseValue(t->ease, u)));
        }
    }
    updating_ = false;
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return !t->active; });
    // A tween killed while it waited in added_ is merged too; the next frame's loop skips it and
    // the erase removes it.
    for (auto& t : added_)
        tweens_.push_back(std::move(t));
    added_.clear();
}

}  // namespace zv
