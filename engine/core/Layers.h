// SPDX-License-Identifier: MIT
// The 32 named physics layers, their collision matrix and the tag list, read
// from assets/Settings/Layers.json. Pairs listed under "ignore" do not
// collide; every other pair does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

class Layers {
public:
    static constexpr int COUNT = 32;
    // Returns false (and logs) when the file is missing or malformed; the
    // built-in defaults stay in place.
    static bool Load(const std::string& settingsFile);
    static void ResetDefaults();

    // -1 for an unknown name.
    static int NameToLayer(const std::string& name);
    static const std::string& LayerToName(int layer);
    // Bit mask of the named layers; unknown names are skipped.
    static uint32_t GetMask(const std::vector<std::string>& names);
    static bool Collide(int a, int b);
    // Bits of every layer that collides with `layer`.
    static uint32_t CollisionMask(int layer);
    static void SetCollision(int a, int b, bool collide);
    static const std::vector<std::string>& Tags();
};

}  // namespace zv
