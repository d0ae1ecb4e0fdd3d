// SPDX-License-Identifier: MIT
// Shows the line two rail magnets hold a character on. While this rail
// magnet and one other are the only South magnets on, their pulls cancel on
// the line between them: a dashed strip is laid on the ground from one to
// the other, its dashes running along it. Any other pull on, or either rail
// off, and the strip is gone.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class MeshRenderer;
}

namespace game {

class Magnet;

class RailLink : public zv::Component {
public:
    // This rail's magnet.
    zv::Ref<Magnet> magnet;
    // The strip: a unit cube on an object of its own, placed and scaled here.
    zv::Ref<zv::MeshRenderer> beam;
    // Of the strip, in scene units.
    float width = 0.4f;
    float height = 0.03f;
    // Gap left at each end, round the magnets' bodies.
    float gap = 0.45f;
    // Scene units a second the dashes move along the strip.
    float speed = 1.2f;
    // Scene units one tile of the strip's texture covers.
    float tile = 1.0f;

    void Start() override;
    void Update() override;
    // The other rail magnet the strip runs to, or none when no strip shows.
    RailLink* partner() const { return partner_.Get(); }

private:
    RailLink* FindPartner() const;
    void Lay(const RailLink& to);

    zv::Ref<RailLink> partner_;
    float scroll_ = 0.0f;
};

}  // namespace game
