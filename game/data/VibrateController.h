// SPDX-License-Identifier: MIT
// Vibration that respects the player's switch: nothing happens before the
// screen controller has published the player record (PlayerRecord), or while the
// record's `vibrate` is off. The device vibrator does the rest (on the
// desktop it does nothing).
#pragma once

#include "engine/core/Component.h"

namespace game {

class VibrateController : public zv::Component {
public:
    // The entry point used everywhere.
    void Vib(int ms);
    // Checks the switch again, then asks the device for one vibration.
    void DoVibrate(long ms);

private:
    static bool Allowed();
};

}  // namespace game
