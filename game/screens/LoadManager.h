// SPDX-License-Identifier: MIT
// The boot: creates every screen, lets the resource and sound managers
// preload, wires the screens' buttons, starts loading the player's stage
// (without waiting for it) and opens the main menu.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class LoadManager : public zv::Component {
public:
    void Start() override;
    // True once the main menu has been entered.
    bool finished() const { return finished_; }

private:
    zv::Routine Init();
    bool finished_ = false;
};

}  // namespace game
