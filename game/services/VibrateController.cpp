// SPDX-License-Identifier: MIT
#include "game/services/VibrateController.h"

#include "engine/platform/Vibrator.h"
#include "engine/resources/TypeRegistry.h"
#include "game/screens/UIManager.h"

namespace game {

// Passes a vibration length to the platform only while a UIManager exists and its user data has
// vibration on; any other request is dropped silently.
bool VibrateController::Allowed() {
    UIManager* ui = UIManager::Instance();
    return ui && ui->userData.vibrate;
}

void VibrateController::Vib(int ms) {
    if (!Allowed())
        return;
    DoVibrate(ms);
}

// Checks again for itself, so a direct call obeys the setting too.
void VibrateController::DoVibrate(long ms) {
    if (!Allowed())
        return;
    zv::Vibrator::Get().Vibrate(ms);
}

ZV_REGISTER_TYPE(VibrateController) {
    type.Operation("Vib", &VibrateController::Vib);
}

}  // namespace game
