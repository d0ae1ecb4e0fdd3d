// SPDX-License-Identifier: MIT
// One section of the gameplay screen's progress bar towards the next
// mystery box: its body, its look ("Normal", "Go") and its panel ("Spawn",
// "Normal"), and the filled look shown when it has no look animator.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class Animator;
}

namespace game {

class UISection : public zv::Component {
public:
    zv::Ref<zv::GameObject> obj;
    zv::Ref<zv::Animator> section;
    zv::Ref<zv::Animator> panelAnim;
    zv::Ref<zv::GameObject> fill;

    void PlaySection(const std::string& s);
    void PlayPanelAnim(const std::string& s);
    void ActiveObj();
    void InactiveObj();
};

}  // namespace game
