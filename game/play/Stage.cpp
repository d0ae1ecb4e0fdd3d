// SPDX-License-Identifier: MIT
#include "game/play/Stage.h"

#include "engine/core/Log.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/play/Bomb.h"
#include "game/play/GameManager.h"
#include "game/play/Kibbo.h"

namespace game {

namespace {
// Fills the stage's lists from the objects under its root, pairs characters with skins by index
// and makes this the game manager's current stage. Collect replaces a list whole, so wiring again
// leaves no stale entries. All three lists must be filled before UpdateComponents.
template <class T>
std::vector<zv::Ref<T>> Collect(zv::GameObject& root) {
    std::vector<zv::Ref<T>> out;
    for (T* c : root.GetComponentsInChildren<T>())
        out.emplace_back(c);
    return out;
}
}  // namespace

void Stage::Update() {
    if (updateNow)
        Wire();
}

void Stage::Wire() {
    zv::Transform* parent = transform().parent();
    zv::GameObject& root = parent ? parent->gameObject() : gameObject();
    kibbos = Collect<Kibbo>(root);
    bombs = Collect<Bomb>(root);
    // Cleared before the early return below, so a missing manager does not cause a rewire every
    // frame.
    updateNow = false;
    // With three characters and two skins, only the third is logged and skipped.
    for (size_t i = 0; i < kibbos.size(); ++i) {
        if (i >= skinKibbo.size()) {
            zv::Log::Error("Stage ", gameObject().name, ": no skin for character ", i + 1, " of ",
                           kibbos.size(), " (skinKibbo has ", skinKibbo.size(), "); it stays undressed");
            continue;
        }
        kibbos[i]->Init(skinKibbo[i]);
    }
    magnets = Collect<Magnet>(root);
    GameManager* gm = GameManager::Instance();
    if (!gm)
        return;
    gm->currStage = this;
    gm->UpdateComponents();
}

ZV_REGISTER_TYPE(Stage) {
    RegisterSkinKibboNames();
    type.Field("timer", &Stage::timer)
        .Field("updateNow", &Stage::updateNow)
        .Field("skinKibbo", &Stage::skinKibbo);
}

}  // namespace game
