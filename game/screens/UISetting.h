// SPDX-License-Identifier: MIT
// The settings screen over the main menu: the sound and vibration switches
// of the player record, each shown as an on/off toggle, and a close button.
// Each toggle saves the record, so the choice outlives the run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
}  // namespace zv

namespace game {

class UISetting : public Screen {
public:
    zv::Ref<zv::Button> sound;
    zv::Ref<zv::Button> vibrate;
    zv::Ref<zv::Button> confirm;
    zv::Ref<zv::Animator> anim_Sound;
    zv::Ref<zv::Animator> anim_Vibrate;
    zv::Ref<zv::Animator> anim;

    void OnEnable() override;

    void Init() override;
    // Shows both switches from the record and applies the sound switch.
    void Load();
    void Sound();
    void Vibrate();
    void Confirm();

private:
    static void ShowToggle(const zv::Ref<zv::Animator>& toggle, bool on);
};

}  // namespace game
