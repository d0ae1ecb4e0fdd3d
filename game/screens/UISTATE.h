// SPDX-License-Identifier: MIT
// The screen states of the game; the stored value of UIManager::currState.
#pragma once

#include <cstdint>

namespace game {

enum class UISTATE : int32_t {
    LOADING = 0,
    MAINMENU = 1,
    GAMEPLAY = 2,
    WIN = 3,
    LOSE = 4,
    LEAVECONFIRM = 5,
    SHOP = 6,
    PAUSE = 7,
    SETTING = 8,
};

}  // namespace game
