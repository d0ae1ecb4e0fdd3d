// SPDX-License-Identifier: MIT
// A magnet on a scene object: a pole, a strength and an on/off state. The
// force solver (MagnetField) reads it; this component only switches it.
// South magnets show their state through their signal bar and texture
// offsets and make the game manager re-evaluate the all-off/some-on cycle;
// switching a North magnet changes nothing but its flag.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/magnets/MAGNET_TYPE.h"
#include "game/magnets/Pole.h"

namespace zv {
class Rigidbody;
}

namespace game {

class MagnetBar;
class TemporaryMaterial;

class Magnet : public zv::Component {
public:
    // Pole charge used by the solver; an owning electromagnet or a force
    // setter overwrites it.
    float MagnetForce = 0.0f;
    Pole MagneticPole = Pole::North;
    // The body that receives this magnet's force, possibly on an ancestor;
    // without one the magnet only acts as a source.
    zv::Ref<zv::Rigidbody> RigidBody;
    // Required on every South magnet.
    zv::Ref<MagnetBar> magnetBar;
    // Without one, no texture changes.
    zv::Ref<TemporaryMaterial> tempMat;
    bool isMagnetActive = true;
    MAGNET_TYPE type = MAGNET_TYPE::MAGNET_1;

    void SetMagnetActive(bool isActive);

private:
    void ShowTextures(bool isActive);
};

}  // namespace game
