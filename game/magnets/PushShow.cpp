// SPDX-License-Identifier: MIT
#include "game/magnets/PushShow.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"
#include "game/magnets/MagnetBar.h"
#include "game/magnets/StageMagnets.h"
#include "game/magnets/TemporaryMaterial.h"

namespace game {

namespace {

// Patches of the electromagnet atlases (tools/stages/magnet-textures.py).
// Off is the look every switched-off electromagnet shares.
MagnetLook LookFor(PushLook look) {
    switch (look) {
        case PushLook::ARMED:
            return {{0.25f, 0.7f}, {0.5f, 0.5f}};
        case PushLook::PUSHING:
            return {{0.6f, 0.85f}, {0.75f, 0.75f}};
        default:
            return OFF_LOOK;
    }
}

}  // namespace

void PushShow::Start() {
    Show(Wanted());
}

void PushShow::Update() {
    PushLook wanted = Wanted();
    if (!shown_ || wanted != look_)
        Show(wanted);
}

PushLook PushShow::Wanted() const {
    bool on = false;
    for (const zv::Ref<Magnet>& m : magnets)
        on = on || (m && m->isMagnetActive);
    if (!on)
        return PushLook::OFF;
    const StageMagnets* stage = StageMagnets::Of(gameObject().scene());
    return stage && AnyAwakeReceiver(*stage) ? PushLook::PUSHING : PushLook::ARMED;
}

bool PushShow::AnyAwakeReceiver(const StageMagnets& stage) const {
    // A character's or bomb's magnet wakes when the first pull comes on and
    // stays awake until the portal or the next stage puts it to sleep, so
    // the push goes on pushing with every pull off again.
    for (const zv::Ref<Magnet>& ref : stage.magnets()) {
        const Magnet* m = ref.Get();
        if (!m || !m->isMagnetActive || !m->RigidBody.Get() || m->gameObject().tag != "MagnetableObject")
            continue;
        bool own = false;
        for (const zv::Ref<Magnet>& mine : magnets)
            own = own || mine.Get() == m;
        if (!own)
            return true;
    }
    return false;
}

void PushShow::Show(PushLook look) {
    bool first = !shown_;
    shown_ = true;
    look_ = look;
    if (magnetBar)
        magnetBar->SetSignal(look == PushLook::PUSHING);
    if (armedEffect) {
        if (look == PushLook::ARMED)
            armedEffect->Play(true);
        else
            armedEffect->Stop(true);
    }
    if (!tempMat)
        return;
    if (!tempMat->Show(LookFor(look)) && first) {
        zv::Log::Error("PushShow: \"", gameObject().name,
                       "\" needs two material slots and two neighbouring renderers to show its state");
    }
}

ZV_REGISTER_TYPE(PushShow) {
    type.Field("magnets", &PushShow::magnets)
        .Field("tempMat", &PushShow::tempMat)
        .Field("magnetBar", &PushShow::magnetBar)
        .Field("armedEffect", &PushShow::armedEffect);
}

}  // namespace game
