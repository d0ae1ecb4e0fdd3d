// Shows the state of a push electromagnet. Its North magnets drive no look
// of their own, and the characters' magnets are on only while some South
// magnet is, so a push magnet pushes only while a pulling one is on too.
// This component watches its magnets every frame and shows three looks:
// off (dark, like every switched-off electromagnet), armed (on, waiting
// for a pull: a dim glow and thin lines) and pushing (on while a pull is on:
// bright chevrons and the outward burst of its signal bar).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class ParticleSystem;
}

namespace game {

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

    PushLook look_ = PushLook::OFF;
    bool shown_ = false;
};

}  // namespace game
