// SPDX-License-Identifier: MIT
// On the top object of each character. The character itself is an empty
// holder; Init dresses it in a skin template (figure, colliders, marker,
// rigid body and its own north magnet) created as its child.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/play/RootObject.h"
#include "game/play/SKINKIBBO.h"

namespace game {

class Kibbo : public zv::Component {
public:
    zv::Ref<RootObject> ro;

    static constexpr const char* STAGE_SKIN_PATH = "Prefabs/MagnetableObject/";
    static constexpr const char* EQUIPPED_SKIN_PATH = "Prefabs/";

    // Dresses the character in a stage skin; a value outside 1-61 leaves it
    // undressed (logged).
    void Init(SKINKIBBO skinKibbo);
    // Replaces the skin by the player's equipped one; if that template is
    // missing the current skin stays (logged).
    void Restart();

    zv::GameObject* skin() const { return kibbo.Get(); }
    // Whether a skin has ever been put on (an undressed character has no marker).
    bool dressed() const { return dressed_; }

private:
    // Makes the skin at `path` and adopts its marker; false (logged) if it cannot.
    bool Dress(const std::string& path);

    // The current skin instance, a child of the character's object.
    zv::Ref<zv::GameObject> kibbo;
    bool dressed_ = false;
};

}  // namespace game
