// SPDX-License-Identifier: MIT
// A magnetic-levitation demonstration vehicle: nine magnets under its body
// hold it up at resting strengths, and each arrow key held raises a group of
// them to DrivePower, so the solver tips and pushes it. The track piece
// follows it on the ground. The component applies no force itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/magnets/MagnetWheel.h"

namespace game {

class Magnet;

class MagLev : public zv::Component {
public:
    zv::Ref<Magnet> FL, FM, FR;
    zv::Ref<Magnet> ML, MM, MR;
    zv::Ref<Magnet> BL, BM, BR;
    // Resting strength of the eight outer magnets.
    float DefaultPower = 0.0f;
    // Strength of the centre magnet MM.
    float BalancePower = 0.0f;
    // Strength of a group while its arrow key is held.
    float DrivePower = 0.0f;
    zv::Ref<zv::GameObject> MagTrack;

    // Sets the strength of every named magnet, in the order FL, FM, FR, ML,
    // MM, MR, BL, BM, BR.
    void SetPower(MagnetWheel wheels, float power);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Rest();
};

}  // namespace game
