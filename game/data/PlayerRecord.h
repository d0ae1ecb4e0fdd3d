// SPDX-License-Identifier: MIT
// Where the layers below the screens find the player record of the run. The
// screen controller owns the record (it loads it at start, its setters save
// it) and publishes it here when it wakes, withdrawing it when it goes; the
// theme rotation, the characters' worn skin and the vibration switch read
// it from here, so they need nothing of the screens. One per scene.
#pragma once

#include "engine/core/SceneSystem.h"
#include "game/data/UserData.h"

namespace zv {
class Scene;
}

namespace game {

class PlayerRecord : public zv::SceneSystem {
public:
    // The record of the active scene; nullptr while no screen controller
    // has published one (the first moments of boot, bare test scenes).
    static UserData* Current();

    // The owner's side: `record` stays the owner's. Withdraw clears the
    // slot only while it still holds that record.
    static void Publish(zv::Scene& scene, UserData* record);
    static void Withdraw(zv::Scene& scene, const UserData* record);

private:
    UserData* record_ = nullptr;
};

}  // namespace game
