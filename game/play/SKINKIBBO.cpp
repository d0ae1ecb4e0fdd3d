// SPDX-License-Identifier: MIT
#include "game/play/SKINKIBBO.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/resources/TypeRegistry.h"

namespace game {

// Turns skin numbers into ids and gives the type registry a name for each number. Both parts rely
// on the values running from 1 to SKINKIBBO_MAX without gaps: SkinId checks its input against
// those bounds, and the name table derives each value from its position. A number outside them,
// possible through a cast, yields no id.
std::optional<std::string> SkinId(SKINKIBBO skin) {
    int n = static_cast<int>(skin);
    if (n < SKINKIBBO_MIN || n > SKINKIBBO_MAX)
        return std::nullopt;
    char id[8];
    // The range check above keeps this to five characters and the terminator, which fit in the
    // eight bytes.
    std::snprintf(id, sizeof id, "SK%03d", n);
    return std::string(id);
}

void RegisterSkinKibboNames() {
    // Must follow the enum's order exactly, as a name's position decides its value.
    static const char* const NAMES[] = {
        "VIKING_RED",
        "SKELETON",
        "BEAR",
        "ADVENTURE_YELLOW",
        "BOY_RED",
        "KING_BLUE",
        "STUDENT_GREEN",
        "FITNESSMAN_RED",
        "SWIMMINGMAN_GREEN",
        "PUNKBOY_GREEN",
        "ADVENTUREHAT",
        "BACKPACK",
        "CAP",
        "CROWN",
        "LEAF_PANTS",
        "BALLOON_ARM",
        "BOOTS",
        "PUNK_WIRST",
        "SPORT_SHOES",
        "SWIM_BALLOON",
        "UMBRELLA",
        "BENCH",
        "BARREL",
        "WOOD_BUCKET",
        "PURPLE_BUCKET",
        "BLUE_BUCKET",
        "YELLOW_BUCKET",
        "RED_BUCKET",
        "BOX",
        "CART",
        "TOOLBOX",
        "BASEBALL",
        "TENNISBALL",
        "SNOWBALL",
        "PUMPKINBALL",
        "VIKING_YELLOW",
        "VIKING_ORANGE",
        "VIKING_BLUE",
        "VIKING_GREEN",
        "VIKING_PURPLE",
        "ADVENTURE_RED",
        "ADVENTURE_BLUE",
        "ADVENTURE_GREEN",
        "ADVENTURE_PURPLE",
        "BOY_YELLOW",
        "BOY_BLUE",
        "BOY_GREEN",
        "KING_RED",
        "KING_GREEN",
        "STUDENT_RED",
        "STUDENT_BLUE",
        "FITNESS_YELLOW",
        "FITNESS_ORANGE",
        "FITNESS_BLUE",
        "FITNESS_GREEN",
        "SWIMMINGMAN_RED",
        "SWIMMINGMAN_ORANGE",
        "PUNKBOY_RED",
        "PUNKBOY_YELLOW",
        "PUNKBOY_ORANGE",
        "PUNKBOY_BLUE",
    };
    // Catches a missing or extra name, but not two swapped ones.
    static_assert(sizeof NAMES / sizeof NAMES[0] == SKINKIBBO_MAX);
    std::vector<std::pair<std::string, SKINKIBBO>> table;
    for (int i = 0; i < SKINKIBBO_MAX; ++i)
        table.emplace_back(NAMES[i], static_cast<SKINKIBBO>(i + 1));
    zv::TypeRegistry::Get().RegisterEnum<SKINKIBBO>(std::move(table));
}

}  // namespace game
