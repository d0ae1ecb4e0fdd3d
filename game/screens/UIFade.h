// SPDX-License-Identifier: MIT
// The full-screen fade between levels. While it is up it also takes every
// press, so nothing beneath can be tapped half-way through a reload.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
}

namespace game {

class UIFade : public Screen {
public:
    zv::Ref<zv::Animator> fade;

    // Activates the fade, then plays `name` ("Enter" covers, "Exit" uncovers).
    void PlayFade(const std::string& name);
    void ActiveObj();
    void InactiveObj();
};

}  // namespace game
