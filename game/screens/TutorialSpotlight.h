// SPDX-License-Identifier: MIT
// The tutorial's lit cut-out: while its hand points at something (the
// character, then the magnet), the dimmer leaves a round hole over that
// target. The dimmer's own picture is then hidden and four pieces of the
// same colour cover the rest of its rectangle round a hole picture (dark
// outside a soft-edged circle), placed over the tutorial's `element`, which
// the script keeps over the target. With nothing pointed at, the dimmer
// dims everything as before.
//
// Lives on the tutorial overlay's object beside UITutorial, whose `dimmer`,
// `hand`, `element` and `target` it reads; the pieces are children of the
// dimmer, so they move with it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zv {
class RectTransform;
}

namespace game {

class TutorialSpotlight : public zv::Component {
public:
    // The hole's diameter in canvas units: a character or an electromagnet
    // with some course round it.
    static constexpr float DIAMETER = 300.0f;

    zv::Ref<zv::RectTransform> hole;
    zv::Ref<zv::RectTransform> top;
    zv::Ref<zv::RectTransform> bottom;
    zv::Ref<zv::RectTransform> left;
    zv::Ref<zv::RectTransform> right;
    float diameter = DIAMETER;

    // A rectangle by its centre and size, in the dimmer's units (its centre
    // at the origin).
    struct Piece {
        glm::vec2 centre{0.0f};
        glm::vec2 size{0.0f};
    };
    struct Layout {
        Piece hole, top, bottom, left, right;
    };
    // The pieces of a dimmer of `area` with a square hole of `diameter`
    // centred at `centre`: the top and bottom span the dimmer's width, the
    // left and right fill beside the hole; together with the hole they tile
    // the dimmer without overlapping. A hole reaching past the dimmer's
    // edge is cut there (no piece has a negative size).
    static Layout Place(glm::vec2 area, glm::vec2 centre, float diameter);

    // Whether the cut-out is open now.
    bool open() const { return open_; }

    void Update() override;

private:
    // Shows or hides the pieces and the dimmer's own picture when the
    // cut-out opens or closes (only then: whatever else switches the
    // dimmer's picture meanwhile is left alone).
    void Apply(bool open);
    bool open_ = false;
    bool applied_ = false;
};

}  // namespace game
