// SPDX-License-Identifier: MIT
// One per stage, on an object directly under the stage root. Knows the
// stage's time limit and its characters' skins; once the loader raises
// `updateNow` it wires the stage up in its next frame: finds the characters,
// bombs and magnets under the root, dresses the characters and hands the
// lists to the game manager.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/play/SKINKIBBO.h"

namespace game {

class Magnet;
class Kibbo;
class Bomb;

class Stage : public zv::Component {
public:
    std::vector<zv::Ref<Magnet>> magnets;
    std::vector<zv::Ref<Kibbo>> kibbos;
    std::vector<zv::Ref<Bomb>> bombs;
    float timer = 60.0f;
    bool updateNow = false;
    std::vector<SKINKIBBO> skinKibbo;

    void Update() override;
    void Wire();
};

}  // namespace game
