// SPDX-License-Identifier: MIT
#include "game/magnets/Magnet.h"

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/MagnetBar.h"
#include "game/magnets/StageMagnets.h"
#include "game/magnets/TemporaryMaterial.h"

namespace game {

namespace {

// Switches a magnet and shows its state. SetMagnetActive stores the flag and, for a South magnet,
// passes it to the signal bar, tells the stage, then lets ShowTextures scroll the materials held
// by tempMat. The stage is told only after the flag has its new value, so it can read the current
// state. LookFor picks the offsets for the types shown through tempMat's Show; MAGNET_2 is
// scrolled directly.
constexpr const char* MAIN_TEX = "_MainTex";

// The on and off looks of the models whose two material slots and two
// neighbouring parts scroll together (every type but MAGNET_2).
MagnetLook LookFor(MAGNET_TYPE type, bool isActive) {
    if (!isActive)
        return OFF_LOOK;
    switch (type) {
        case MAGNET_TYPE::MAGNET_3:
            return {{-2.19f, -0.41f}, {0.0f, 0.0f}};
        case MAGNET_TYPE::MAGNET_4:
            return {{1.53f, 1.21f}, {0.0f, 0.0f}};
        // MAGNET_1 ends here; ShowTextures deals with MAGNET_2 before it would call this.
        default:
            return {{1.0f, 0.0f}, {0.0f, 0.0f}};
    }
}

}  // namespace

// The old flag is not compared, so a call with the same value signals and notifies again.
void Magnet::SetMagnetActive(bool isActive) {
    isMagnetActive = isActive;
    if (MagneticPole == Pole::North)
        return;
    if (magnetBar) {
        magnetBar->SetSignal(isActive);
    } else {
        // Logged but not fatal: the stage and the textures are still updated.
        zv::Log::Error("Magnet: South magnet \"", gameObject().name, "\" has no magnetBar");
    }
    if (StageMagnets* stage = StageMagnets::Of(gameObject().scene()))
        stage->MagnetSwitched();
    if (!tempMat)
        return;
    ShowTextures(isActive);
}

void Magnet::ShowTextures(bool isActive) {
    // Must precede the checks on mats below, which judge the list by its contents.
    tempMat->EnsureFilled();
    std::vector<zv::Material*>& mats = tempMat->mats;
    if (type == MAGNET_TYPE::MAGNET_2) {
        if (mats.empty()) {
            zv::Log::Error("Magnet: \"", gameObject().name, "\" has no material to scroll");
            return;
        }
        // A null first slot is passed over silently, while an empty list is logged.
        if (mats[0])
            mats[0]->SetTextureOffset(MAIN_TEX, isActive ? glm::vec2(0.0f, 0.0f) : glm::vec2(0.28f, 0.0f));
        return;
    }
    if (!tempMat->Show(LookFor(type, isActive))) {
        zv::Log::Error("Magnet: \"", gameObject().name,
                       "\" needs two material slots and two neighbouring renderers to show its state");
    }
}

}  // namespace game

namespace game {

ZV_REGISTER_TYPE(Magnet) {
    // The registry knows the values by these strings, so a new enumerator needs its own pair here.
    zv::TypeRegistry::Get().RegisterEnum<Pole>({{"North", Pole::North}, {"South", Pole::South}});
    zv::TypeRegistry::Get().RegisterEnum<MAGNET_TYPE>({{"MAGNET_1", MAGNET_TYPE::MAGNET_1},
                                                       {"MAGNET_2", MAGNET_TYPE::MAGNET_2},
                                                       {"MAGNET_3", MAGNET_TYPE::MAGNET_3},
                                                       {"MAGNET_4", MAGNET_TYPE::MAGNET_4}});
    type.Field("MagnetForce", &Magnet::MagnetForce)
        .Field("MagneticPole", &Magnet::MagneticPole)
        .Field("RigidBody", &Magnet::RigidBody)
        .Field("magnetBar", &Magnet::magnetBar)
        .Field("tempMat", &Magnet::tempMat)
        .Field("isMagnetActive", &Magnet::isMagnetActive)
        // "type" names the component itself in a template, so the field
        // is authored under another key.
        .Field("magnetType", &Magnet::type);
}

}  // namespace game
