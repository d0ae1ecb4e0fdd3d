// SPDX-License-Identifier: MIT
#include "game/data/VibrateController.h"

#include "engine/platform/Vibrator.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/CameraShake.h"
#include "game/data/PlayerRecord.h"

namespace game {

bool VibrateController::Allowed() {
    // The record is the screen controller's: none before it exists.
    const UserData* record = PlayerRecord::Current();
    return record && record->vibrate;
}

void VibrateController::Vib(int ms) {
    if (!Allowed())
        return;
    DoVibrate(ms);
}

void VibrateController::DoVibrate(long ms) {
    if (!Allowed())
        return;
    zv::Vibrator::Get().Vibrate(ms);
    // A desktop has no vibrator: the camera shakes instead.
    CameraShake::Kick(static_cast<int>(ms));
}

ZV_REGISTER_TYPE(VibrateController) {
    type.Operation("Vib", &VibrateController::Vib);
}

}  // namespace game
