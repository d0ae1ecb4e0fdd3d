// SPDX-License-Identifier: MIT
// Stands for one character or bomb as a whole: its top object, and whether
// it has reached the finish (after which it takes no further part).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class RootObject : public zv::Component {
public:
    zv::Ref<zv::GameObject> rootObject;
    bool isFinish = false;
};

}  // namespace game
