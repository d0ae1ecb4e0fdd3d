// SPDX-License-Identifier: MIT
#include "game/data/PlayerRecord.h"

#include "engine/core/Scene.h"

namespace game {

// Reads and writes the borrowed record pointer in a scene's PlayerRecord system; Current returns
// null without an active scene, a slot or a published record.
UserData* PlayerRecord::Current() {
    zv::Scene* scene = zv::Scene::Active();
    PlayerRecord* slot = scene ? scene->FindSystem<PlayerRecord>() : nullptr;
    return slot ? slot->record_ : nullptr;
}

void PlayerRecord::Publish(zv::Scene& scene, UserData* record) {
    scene.GetSystem<PlayerRecord>().record_ = record;
}

void PlayerRecord::Withdraw(zv::Scene& scene, const UserData* record) {
    PlayerRecord* slot = scene.FindSystem<PlayerRecord>();
    // A late Withdraw must not clear a record that another owner has published since.
    if (slot && slot->record_ == record)
        slot->record_ = nullptr;
}

}  // namespace game
