// SPDX-License-Identifier: MIT
// Easing curves: map linear progress 0..1 to eased progress (BACK overshoots
// past 1 and below 0). CONSTANT holds the start value until the end.
#pragma once

namespace zv {

enum class Ease {
    LINEAR,
    CONSTANT,
    IN_QUAD,
    OUT_QUAD,
    IN_OUT_QUAD,
    IN_CUBIC,
    OUT_CUBIC,
    IN_OUT_CUBIC,
    IN_SINE,
    OUT_SINE,
    IN_OUT_SINE,
    IN_BACK,
    OUT_BACK,
    IN_OUT_BACK,
    OUT_BOUNCE
};

float EaseValue(Ease ease, float t);

}  // namespace zv
