// SPDX-License-Identifier: MIT
#include "game/screens/ScreenFeedback.h"

namespace game {

void ButtonFeedback(SFX sfx) {
    Vibrate(50);
    PlaySound(sfx);
}

}  // namespace game
