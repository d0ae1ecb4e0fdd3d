// SPDX-License-Identifier: MIT
// Character skin identifiers: value n stands for the skin id "SK" followed by
// n in three digits ("SK001" .. "SK061").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

enum class SKINKIBBO : int32_t {
    VIKING_RED = 1,
    SKELETON,
    BEAR,
    ADVENTURE_YELLOW,
    BOY_RED,
    KING_BLUE,
    STUDENT_GREEN,
    FITNESSMAN_RED,
    SWIMMINGMAN_GREEN,
    PUNKBOY_GREEN,
    ADVENTUREHAT,
    BACKPACK,
    CAP,
    CROWN,
    LEAF_PANTS,
    BALLOON_ARM,
    BOOTS,
    PUNK_WIRST,
    SPORT_SHOES,
    SWIM_BALLOON,
    UMBRELLA,
    BENCH,
    BARREL,
    WOOD_BUCKET,
    PURPLE_BUCKET,
    BLUE_BUCKET,
    YELLOW_BUCKET,
    RED_BUCKET,
    BOX,
    CART,
    TOOLBOX,
    BASEBALL,
    TENNISBALL,
    SNOWBALL,
    PUMPKINBALL,
    VIKING_YELLOW,
    VIKING_ORANGE,
    VIKING_BLUE,
    VIKING_GREEN,
    VIKING_PURPLE,
    ADVENTURE_RED,
    ADVENTURE_BLUE,
    ADVENTURE_GREEN,
    ADVENTURE_PURPLE,
    BOY_YELLOW,
    BOY_BLUE,
    BOY_GREEN,
    KING_RED,
    KING_GREEN,
    STUDENT_RED,
    STUDENT_BLUE,
    FITNESS_YELLOW,
    FITNESS_ORANGE,
    FITNESS_BLUE,
    FITNESS_GREEN,
    SWIMMINGMAN_RED,
    SWIMMINGMAN_ORANGE,
    PUNKBOY_RED,
    PUNKBOY_YELLOW,
    PUNKBOY_ORANGE,
    PUNKBOY_BLUE,
};

inline constexpr int SKINKIBBO_MIN = 1;
inline constexpr int SKINKIBBO_MAX = 61;

// "SK007" for 7; nothing for a value outside 1-61.
std::optional<std::string> SkinId(SKINKIBBO skin);

// Registers the enumerator names for fields of this type (idempotent).
void RegisterSkinKibboNames();

}  // namespace game
