// SPDX-License-Identifier: MIT
// On the top object of each bomb; its marker is set in the bomb's template.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/play/RootObject.h"

namespace game {

class Bomb : public zv::Component {
public:
    zv::Ref<RootObject> ro;
};

}  // namespace game
