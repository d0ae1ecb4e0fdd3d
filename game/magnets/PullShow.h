// SPDX-License-Identifier: MIT
// Shows that a character or a bomb is being pulled: its effect plays while
// its own magnet is on and some electromagnet is on, and stops otherwise.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class ParticleSystem;
}

namespace game {

class Magnet;

class PullShow : public zv::Component {
public:
    zv::Ref<Magnet> magnet;
    zv::Ref<zv::ParticleSystem> effect;

    void Update() override;
    bool showing() const { return showing_; }

private:
    bool showing_ = false;
};

}  // namespace game
