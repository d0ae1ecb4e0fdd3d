// SPDX-License-Identifier: MIT
#include "game/screens/TutorialSpotlight.h"

#include <algorithm>

#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/UITutorial.h"

namespace game {

namespace {
// Anchors and pivot all go to the middle so that the position is measured from the dimmer's
// centre, the origin Place works from. An unset piece is skipped.
void Put(zv::RectTransform* rt, const TutorialSpotlight::Piece& piece) {
    if (!rt)
        return;
    rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.5f);
    rt->anchoredPosition = piece.centre;
    rt->sizeDelta = piece.size;
}

// A piece from its edges, each clamped into the dimmer.
TutorialSpotlight::Piece Span(glm::vec2 half, float x0, float x1, float y0, float y1) {
    // Each far edge is clamped from the near edge already clamped, so no size goes negative. With
    // half.x = 400, edges 350 and 650 give a width of 50 centred at 375, while 450 and 650 both
    // become 400 and give a width of 0.
    x0 = std::clamp(x0, -half.x, half.x);
    x1 = std::clamp(x1, x0, half.x);
    y0 = std::clamp(y0, -half.y, half.y);
    y1 = std::clamp(y1, y0, half.y);
    return {{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}, {x1 - x0, y1 - y0}};
}
}  // namespace

TutorialSpotlight::Layout TutorialSpotlight::Place(glm::vec2 area, glm::vec2 centre, float diameter) {
    const glm::vec2 half = area * 0.5f;
    // A negative diameter counts as zero.
    const float r = std::max(diameter, 0.0f) * 0.5f;
    Layout out;
    out.hole = Span(half, centre.x - r, centre.x + r, centre.y - r, centre.y + r);
    // The other pieces are built from the hole after cutting, so their edges meet it. For an area
    // of 800 by 600, a centre of (300, 0) and a diameter of 300, the hole runs from x = 150 to
    // 400, the left piece is 550 wide and the right one 0.
    const Piece& h = out.hole;
    const float holeBottom = h.centre.y - h.size.y * 0.5f;
    const float holeTop = h.centre.y + h.size.y * 0.5f;
    out.top = Span(half, -half.x, half.x, holeTop, half.y);
    out.bottom = Span(half, -half.x, half.x, -half.y, holeBottom);
    out.left = Span(half, -half.x, h.centre.x - h.size.x * 0.5f, holeBottom, holeTop);
    out.right = Span(half, h.centre.x + h.size.x * 0.5f, half.x, holeBottom, holeTop);
    return out;
}

void TutorialSpotlight::Update() {
    auto* tutorial = GetComponent<UITutorial>();
    if (!tutorial || !tutorial->dimmer) {
        Apply(false);
        return;
    }
    // All of these must hold, and the hand's own active flag is what opens and closes the cut-out
    // as the tutorial runs.
    const bool pointing =
        tutorial->target && tutorial->hand && tutorial->hand->gameObject().activeSelf() && tutorial->element;
    // Runs before the early return so that the cut-out also closes when the pointing ends. The
    // layout below is redone on each pointing frame, which keeps the hole over a moving element.
    Apply(pointing);
    if (!pointing)
        return;
    zv::RectTransform& dimmer = *tutorial->dimmer;
    // The element and the dimmer share the overlay as their parent, both
    // anchored at its centre: the target's place in the dimmer is the
    // difference of their positions.
    const glm::vec2 centre = tutorial->element->anchoredPosition - dimmer.anchoredPosition;
    const Layout layout = Place(dimmer.sizeDelta, centre, diameter);
    Put(hole.Get(), layout.hole);
    Put(top.Get(), layout.top);
    Put(bottom.Get(), layout.bottom);
    Put(left.Get(), layout.left);
    Put(right.Get(), layout.right);
    // One colour for the whole dimmer: the pieces take the dimmer's own.
    if (auto* own = dimmer.GetComponent<zv::Image>()) {
        for (zv::RectTransform* rt : {hole.Get(), top.Get(), bottom.Get(), left.Get(), right.Get()}) {
            if (auto* image = rt ? rt->GetComponent<zv::Image>() : nullptr)
                image->color = own->color;
        }
    }
}

void TutorialSpotlight::Apply(bool open) {
    // open_ starts out false, so without applied_ a first call with false would return here and
    // leave the pieces and the picture as they were loaded.
    if (applied_ && open == open_)
        return;
    applied_ = true;
    open_ = open;
    auto* tutorial = GetComponent<UITutorial>();
    if (tutorial && tutorial->dimmer) {
        // The dimmer's picture and the pieces are switched in opposite directions, so the area is
        // not darkened twice.
        if (auto* own = tutorial->dimmer->GetComponent<zv::Image>())
            own->SetEnabled(!open);
    }
    for (zv::RectTransform* rt : {hole.Get(), top.Get(), bottom.Get(), left.Get(), right.Get()}) {
        if (rt && rt->gameObject().activeSelf() != open)
            rt->gameObject().SetActive(open);
    }
}

ZV_REGISTER_TYPE(TutorialSpotlight) {
    type.Field("hole", &TutorialSpotlight::hole)
        .Field("top", &TutorialSpotlight::top)
        .Field("bottom", &TutorialSpotlight::bottom)
        .Field("left", &TutorialSpotlight::left)
        .Field("right", &TutorialSpotlight::right)
        .Field("diameter", &TutorialSpotlight::diameter);
}

}  // namespace game
