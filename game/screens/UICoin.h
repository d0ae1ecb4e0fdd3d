// SPDX-License-Identifier: MIT
// The coin counter overlay: the balance, the coin icon's jump on every
// refresh, and the bubble that flying coins head for. It slides in and out
// with its "Enter" and "Exit" states.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class RectTransform;
class Text;
}  // namespace zv

namespace game {

class UICoin : public Screen {
public:
    zv::Ref<zv::Text> text_coin;
    zv::Ref<zv::Animator> anim;
    zv::Ref<zv::Animator> coinJump;
    zv::Ref<zv::RectTransform> bubble;

    void SetTextCoins();
    // Activates the counter if needed, then plays `name`.
    void SetAnim(const std::string& name);
    void InactiveObj();
};

}  // namespace game
