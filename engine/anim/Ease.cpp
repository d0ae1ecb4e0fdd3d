// SPDX-License-Identifier: MIT
#include "engine/anim/Ease.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {
// Turns linear progress into eased progress, with one formula per curve. EaseValue clamps its
// input to 0..1 and picks the formula; OutBounce handles the one curve made of four parabolas and
// relies on that clamp. No state is kept between calls.
constexpr float PI = 3.14159265358979f;
constexpr float BACK = 1.70158f;

// Each branch after the first shifts t to the centre of its parabola, then adds the height there.
// For t = 0.5 the second branch applies: t becomes about -0.045 and the result is 0.0156 + 0.75,
// about 0.766.
float OutBounce(float t) {
    constexpr float N = 7.5625f;
    constexpr float D = 2.75f;
    if (t < 1.0f / D)
        return N * t * t;
    if (t < 2.0f / D) {
        t -= 1.5f / D;
        return N * t * t + 0.75f;
    }
    if (t < 2.5f / D) {
        t -= 2.25f / D;
        return N * t * t + 0.9375f;
    }
    t -= 2.625f / D;
    return N * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::LINEAR:
            return t;
        case Ease::CONSTANT:
            return t >= 1.0f ? 1.0f : 0.0f;
        case Ease::IN_QUAD:
            return t * t;
        case Ease::OUT_QUAD:
            return t * (2.0f - t);
        case Ease::IN_OUT_QUAD:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there; t = 0.75 gives 1 -
            // 2 * 0.0625 = 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::IN_CUBIC:
            return t * t * t;
        case Ease::OUT_CUBIC: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::IN_OUT_CUBIC: {
            if (t < 0.5f)
                return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::IN_SINE:
            return 1.0f - std::cos(t * PI * 0.5f);
        case Ease::OUT_SINE:
            return std::sin(t * PI * 0.5f);
        case Ease::IN_OUT_SINE:
            return 0.5f * (1.0f - std::cos(t * PI));
        case Ease::IN_BACK:
            // Dips below 0 first: t = 0.5 gives 0.25 * (1.351 - 1.702), about -0.088.
            return t * t * ((BACK + 1.0f) * t - BACK);
        case Ease::OUT_BACK: {
            float u = t - 1.0f;
            return u * u * ((BACK + 1.0f) * u + BACK) + 1.0f;
        }
        case Ease::IN_OUT_BACK: {
            constexpr float S = BACK * 1.525f;
            float u = t * 2.0f;
            if (u < 1.0f)
                return 0.5f * (u * u * ((S + 1.0f) * u - S));
            u -= 2.0f;
            return 0.5f * (u * u * ((S + 1.0f) * u + S) + 2.0f);
        }
        case Ease::OUT_BOUNCE:
            return OutBounce(t);
    }
    // Reached only by a value that matches no case, which then eases linearly.
    return t;
}

}  // namespace zv
