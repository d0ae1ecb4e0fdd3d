// SPDX-License-Identifier: MIT
// The loading screen of the start scene: its label cycles "Loading",
// "Loading.", "Loading..", "Loading..." while the boot runs; its "Exit"
// animation ends by destroying it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace zv {
class Animator;
class Text;
}  // namespace zv

namespace game {

class UILoading : public zv::Component {
public:
    zv::Ref<zv::Animator> anim;
    zv::Ref<zv::Text> text_Loading;

    // Each text of the cycle stays this long.
    static constexpr float STEP_SECONDS = 0.5f;

    void Start() override;
    void StartAnimationExit();
    // Called by the end of the "Exit" animation.
    void AnimationFinish();

private:
    zv::Routine LabelRoutine();
};

}  // namespace game
