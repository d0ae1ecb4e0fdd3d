// SPDX-License-Identifier: MIT
#include "game/magnets/MagLev.h"

#include <utility>

#include "engine/input/Input.h"
#include "engine/resources/TypeRegistry.h"
#include "game/magnets/Magnet.h"

namespace game {

// Steers by rewriting MagnetForce on the magnets: each Update returns them to rest through Rest,
// then raises the groups whose arrow keys are held, so releasing a key needs no handling of its
// own. Strengths go through SetPower, which skips empty references, except the centre's resting
// one, which Rest sets directly. FixedUpdate moves only the track piece.
void MagLev::SetPower(MagnetWheel wheels, float power) {
    const std::pair<MagnetWheel, Magnet*> magnets[] = {
        {MagnetWheel::FL, FL.Get()}, {MagnetWheel::FM, FM.Get()}, {MagnetWheel::FR, FR.Get()},
        {MagnetWheel::ML, ML.Get()}, {MagnetWheel::MM, MM.Get()}, {MagnetWheel::MR, MR.Get()},
        {MagnetWheel::BL, BL.Get()}, {MagnetWheel::BM, BM.Get()}, {MagnetWheel::BR, BR.Get()},
    };
    for (auto& [wheel, magnet] : magnets) {
        if (magnet && HasWheel(wheels, wheel))
            magnet->MagnetForce = power;
    }
}

void MagLev::Rest() {
    SetPower(MagnetWheel::Outside, DefaultPower);
    if (MM)
        MM->MagnetForce = BalancePower;
}

void MagLev::Start() {
    // Gives the magnets their resting strengths before the first Update.
    Rest();
}

void MagLev::Update() {
    // Must come before the key checks; after them it would undo the drive power. A magnet in two
    // held groups is set to DrivePower twice, not to double the power.
    Rest();
    if (zv::Input::GetKey(zv::Key::UP))
        SetPower(MagnetWheel::Front, DrivePower);
    if (zv::Input::GetKey(zv::Key::LEFT))
        SetPower(MagnetWheel::Left, DrivePower);
    if (zv::Input::GetKey(zv::Key::RIGHT))
        SetPower(MagnetWheel::Right, DrivePower);
    if (zv::Input::GetKey(zv::Key::DOWN))
        SetPower(MagnetWheel::Back, DrivePower);
}

void MagLev::FixedUpdate() {
    if (!MagTrack)
        return;
    glm::vec3 at = transform().position();
    // Only x and z are followed; the track's height stays 0 however high the vehicle floats.
    MagTrack->transform().SetPosition({at.x, 0.0f, at.z});
}

ZV_REGISTER_TYPE(MagLev) {
    type.Field("FL", &MagLev::FL)
        .Field("FM", &MagLev::FM)
        .Field("FR", &MagLev::FR)
        .Field("ML", &MagLev::ML)
        .Field("MM", &MagLev::MM)
        .Field("MR", &MagLev::MR)
        .Field("BL", &MagLev::BL)
        .Field("BM", &MagLev::BM)
        .Field("BR", &MagLev::BR)
        .Field("DefaultPower", &MagLev::DefaultPower)
        .Field("BalancePower", &MagLev::BalancePower)
        .Field("DrivePower", &MagLev::DrivePower)
        .Field("MagTrack", &MagLev::MagTrack);
}

}  // namespace game
