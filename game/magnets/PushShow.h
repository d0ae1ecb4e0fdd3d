// SPDX-License-Identifier: MIT
// Shows the state of a push electromagnet. Its North magnets drive no look
// of their own. The characters' and bombs' magnets wake when the first
// pulling (South) magnet comes on and stay awake after it goes off, so a
// push magnet pushes once some pull has been on, and goes on pushing alone.
// This component watches the flags every frame and shows three looks: off
// (dark, like every switched-off electromagnet), armed (on, with nothing
// awake to push: a dim glow and thin lines) and pushing (on with a
// character's or bomb's magnet awake: bright chevrons and the outward burst
// of its signal bar).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class ParticleSystem;
}

namespace game {

class StageMagnets;
class Magnet;
class MagnetBar;
class TemporaryMaterial;

enum class PushLook { OFF, ARMED, PUSHING };

class PushShow : public zv::Component {
public:
    // The magnets whose flag is watched; the electromagnet is on while any
    // of them is.
    std::vector<zv::Ref<Magnet>> magnets;
    // Two material slots and two neighbouring renderers, scrolled to the look.
    zv::Ref<TemporaryMaterial> tempMat;
    // Plays while pushing.
    zv::Ref<MagnetBar> magnetBar;
    // Plays while armed.
    zv::Ref<zv::ParticleSystem> armedEffect;

    void Start() override;
    void Update() override;
    // What the magnets' flags and the game's pull call for now.
    PushLook Wanted() const;
    // The look shown.
    PushLook look() const { return look_; }

private:
    void Show(PushLook look);
    bool AnyAwakeReceiver(const StageMagnets& stage) const;

    PushLook look_ = PushLook::OFF;
    bool shown_ = false;
};

}  // namespace game
