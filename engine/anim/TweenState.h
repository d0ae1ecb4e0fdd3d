// SPDX-License-Identifier: MIT
// One running tween, shared by its handle and the TweenSystem.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zv {

struct TweenState {
    enum class Kind { MOVE, MOVE_ANCHORED, SCALE, FADE };

    Kind kind = Kind::MOVE;
    Ref<GameObject> object;
    // The RectTransform or Graphic for the widget kinds.
    Ref<Component> component;
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float duration = 0.0f;
    float elapsed = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OUT_QUAD;
    bool unscaled = false;
    bool started = false;
    bool active = true;
    std::function<void()> onComplete;

    // False once the target has been destroyed.
    bool HasTarget() const;
    glm::vec3 Current() const;
    void Set(glm::vec3 value);
    // Sets the final value, ends the tween and runs its callback.
    void Complete();
};

}  // namespace zv
