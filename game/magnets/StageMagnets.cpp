// SPDX-License-Identifier: MIT
#include "game/magnets/StageMagnets.h"

#include "engine/core/Scene.h"
#include "game/magnets/Magnet.h"

namespace game {

namespace {
// Connects the owner of the magnet list with its readers through one slot per scene. Publish
// stores pointers, not copies, so readers see later changes to the list and length, and both must
// stay alive until Withdraw. Of and Current give nullptr until a list is published. This empty
// list lets magnets() return a reference even when none is.
const StageMagnets::List NONE;
}  // namespace

StageMagnets* StageMagnets::Of(zv::Scene& scene) {
    StageMagnets* slot = scene.FindSystem<StageMagnets>();
    return slot && slot->list_ ? slot : nullptr;
}

StageMagnets* StageMagnets::Current() {
    zv::Scene* scene = zv::Scene::Active();
    return scene ? Of(*scene) : nullptr;
}

void StageMagnets::Publish(zv::Scene& scene, const List* list, const int* length,
                           std::function<void()> magnetSwitched) {
    StageMagnets& slot = scene.GetSystem<StageMagnets>();
    slot.list_ = list;
    slot.length_ = length;
    slot.magnetSwitched_ = std::move(magnetSwitched);
}

void StageMagnets::Withdraw(zv::Scene& scene, const List* list) {
    StageMagnets* slot = scene.FindSystem<StageMagnets>();
    // An owner that leaves late, after another has published its own list, must not clear the
    // newer one.
    if (!slot || slot->list_ != list)
        return;
    slot->list_ = nullptr;
    slot->length_ = nullptr;
    slot->magnetSwitched_ = nullptr;
}

const StageMagnets::List& StageMagnets::magnets() const {
    return list_ ? *list_ : NONE;
}

int StageMagnets::magnetLength() const {
    return length_ ? *length_ : 0;
}

bool StageMagnets::AnySouthOn() const {
    for (const zv::Ref<Magnet>& ref : magnets()) {
        const Magnet* m = ref.Get();
        if (m && m->isMagnetActive && m->MagneticPole == Pole::South)
            return true;
    }
    return false;
}

void StageMagnets::MagnetSwitched() const {
    // Calling an empty std::function would throw, so a switch with no answer does nothing.
    if (magnetSwitched_)
        magnetSwitched_();
}

}  // namespace game
