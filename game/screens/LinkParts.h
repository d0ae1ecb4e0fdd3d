// SPDX-License-Identifier: MIT
// What the on-screen links (the shutdown button's trail to the gate, a
// waiting push's trails from the pulls) do with their dots, heads and rings:
// ease a fade, show or hide a part, and place it. Looks only.
#pragma once

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game::linkparts {

// Eases 0..1 in and out.
inline float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// Shows or hides a part, touching it only when that changes.
inline void Show(zv::Image* image, bool on) {
    if (image && image->enabled() != on)
        image->SetEnabled(on);
}

// Places a square part at `at` (anchored position) with a size and an alpha.
inline void Put(zv::Image* image, glm::vec2 at, float size, float alpha) {
    zv::RectTransform* rt = image ? image->rectTransform() : nullptr;
    if (!rt)
        return;
    rt->anchoredPosition = at;
    rt->sizeDelta = glm::vec2(size);
    image->color.w = alpha;
}

}  // namespace game::linkparts
