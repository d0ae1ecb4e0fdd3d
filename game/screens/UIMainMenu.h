// SPDX-License-Identifier: MIT
// The main menu: Play starts the level behind it, the skin button opens the
// shop, the settings button opens the settings over the menu. Shows the
// player's level.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
class Text;
}  // namespace zv

namespace game {

class UIMainMenu : public Screen {
public:
    zv::Ref<zv::Button> play;
    zv::Ref<zv::Button> skin;
    zv::Ref<zv::Button> settings;
    zv::Ref<zv::Text> text_Level;
    zv::Ref<zv::Animator> anim;

    void Init() override;
    void Play();
    void Skin();
    void Settings();
    void ResetUIMainMenu();
};

}  // namespace game
