// SPDX-License-Identifier: MIT
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace zv {

// Holds the scene's animators in the order added and advances the active ones each frame. Remove
// only empties the entry, because an event may trigger it while AfterUpdate is walking the list by
// index; erasing there would shift later animators. The next AfterUpdate drops empty entries
// before its walk.
void AnimatorSystem::Add(Animator* animator) {
    animators_.emplace_back(animator);
}

void AnimatorSystem::Remove(Animator* animator) {
    for (auto& ref : animators_) {
        if (ref == animator)
            ref.Reset();
    }
}

void AnimatorSystem::AfterUpdate() {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    // Animators created by an event this frame start moving next frame.
    size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i].Get();
        if (!animator || animator->IsDestroying() || !animator->isActiveAndEnabled())
            continue;
        animator->Advance(animator->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
    }
}

}  // namespace zv
