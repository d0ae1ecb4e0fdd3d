// SPDX-License-Identifier: MIT
// The dialog the back key opens on the main menu: Yes quits the program,
// No stays.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
}  // namespace zv

namespace game {

class UILeaveConfirm : public Screen {
public:
    zv::Ref<zv::Button> yes;
    zv::Ref<zv::Button> no;
    zv::Ref<zv::Animator> anim;

    void Init() override;
    // Ends the run: the engine stops after this frame and the record stays as last saved.
    void Yes();
    void No();
    void SetAnim(const std::string& name);
    void InactiveObj();
};

}  // namespace game
