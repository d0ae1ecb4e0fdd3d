// SPDX-License-Identifier: MIT
// Names the nine magnets of the levitation vehicle and its groups of them.
#pragma once

namespace game {

enum class MagnetWheel : int {
    None = 0,
    FL = 1,
    FM = 2,
    FR = 4,
    ML = 8,
    MM = 16,
    MR = 32,
    BL = 64,
    BM = 128,
    BR = 256,
    Front = FL | FM | FR,
    Left = FL | ML | BL,
    Right = FR | MR | BR,
    Back = BL | BM | BR,
    Outside = Front | Left | Right | Back,
};

constexpr MagnetWheel operator|(MagnetWheel a, MagnetWheel b) {
    return static_cast<MagnetWheel>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasWheel(MagnetWheel set, MagnetWheel wheel) {
    return (static_cast<int>(set) & static_cast<int>(wheel)) != 0;
}

}  // namespace game
