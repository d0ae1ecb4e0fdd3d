// SPDX-License-Identifier: MIT
// Coin arithmetic of the payouts. Multipliers and additions are done in 64
// bits; what is stored in the player's 32-bit balance (or the level's
// 32-bit reward) stops at the 32-bit limit instead of wrapping round to a
// negative number.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

inline int32_t SaturateCoins(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// balance + amount, kept within 0 .. INT32_MAX.
inline int32_t SumCoins(int32_t balance, int64_t amount) {
    return SaturateCoins(static_cast<int64_t>(balance) + amount);
}

inline int32_t MultiplyCoins(int32_t coins, int32_t factor) {
    return SaturateCoins(static_cast<int64_t>(coins) * factor);
}

}  // namespace game
