// SPDX-License-Identifier: MIT
// The pause screen over the frozen stage: Resume goes back to play, Home
// fades back to the main menu (reloading the saved level behind it).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
}  // namespace zv

namespace game {

class UIPause : public Screen {
public:
    zv::Ref<zv::Button> resume;
    zv::Ref<zv::Button> home;
    zv::Ref<zv::Animator> anim;

    // Seconds of real time the screen's exit plays before Home's fade.
    static constexpr float HOME_EXIT_SECONDS = 0.5f;

    void Init() override;
    void Resume();
    void Home();
    void ActiveObj();
    void InactiveObj();

private:
    zv::Routine HomeRoutine();
};

}  // namespace game
