// SPDX-License-Identifier: MIT
// What every screen button does first: a short vibration (felt only while
// the player's switch allows it) and its click.
#pragma once

#include "game/data/SoundManager.h"
#include "game/play/Feedback.h"

namespace game {

// Vibrates 50 ms, then plays `sfx`.
void ButtonFeedback(SFX sfx);

}  // namespace game
