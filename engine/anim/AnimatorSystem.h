// SPDX-License-Identifier: MIT
// Advances every animator of the scene once per frame, after Update, in the
// order the animators were created.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"

namespace zv {

class Animator;

class AnimatorSystem : public SceneSystem {
public:
    int Order() const override { return 10; }
    void AfterUpdate() override;

    void Add(Animator* animator);
    void Remove(Animator* animator);

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace zv
