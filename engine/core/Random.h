// SPDX-License-Identifier: MIT
// The engine's random numbers. Range(int, int) draws from [min, max), the
// upper bound excluded; Range(float, float) from [min, max]. Seed it in tests
// for repeatable draws.
#pragma once

#include <cstdint>

namespace zv {

class Random {
public:
    static void Seed(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    // In [0, 1].
    static float Value();
};

}  // namespace zv
