// SPDX-License-Identifier: MIT
// The player's record: level reached, coins, mystery-box progress, the sound
// and vibration switches, owned and worn skins, and the theme rotation
// counters. Stored as one compact JSON text under the preference key "data",
// keys in field order:
// {"level":1,"coin":50,"giftCounter":0,"sound":true,"vibrate":true,
//  "collectedSkin":["SK001"],"equippedSkin":"SK001","skinCounter":4,
//  "skintheme":1,"skyCounter":0,"skyTheme":0}
#pragma once

#include <string>
#include <vector>

namespace game {

class UserData {
public:
    static constexpr const char* PREFS_KEY = "data";
    // A stored text that could not be read whole is kept here, so the next
    // save cannot destroy what may still be recovered.
    static constexpr const char* CORRUPT_KEY = "data.corrupt";

    // Highest level a record holds: one below INT_MAX, so that a win's
    // Level + 1 stays a number.
    static constexpr int MAX_LEVEL = 2147483646;
    // Skin ids run from "SK001" to "SK061"; the first is always owned.
    static constexpr int MIN_SKIN = 1;
    static constexpr int MAX_SKIN = 61;
    static constexpr const char* FIRST_SKIN = "SK001";
    static constexpr int MAX_GIFT_COUNTER = 3;
    static constexpr int MAX_SKIN_COUNTER = 5;
    static constexpr int MIN_SKIN_THEME = 1;
    static constexpr int MAX_SKIN_THEME = 3;
    static constexpr int MAX_SKY_COUNTER = 3;
    static constexpr int MAX_SKY_THEME = 2;

    int level = 1;
    int coin = 50;
    int giftCounter = 0;
    bool sound = true;
    bool vibrate = true;
    std::vector<std::string> collectedSkin{"SK001"};
    std::string equippedSkin = "SK001";
    int skinCounter = 4;
    // Lower-case t: this is the stored key.
    int skintheme = 1;
    int skyCounter = 0;
    int skyTheme = 0;

    // Not part of the stored text: false for a record that must not reach
    // the store (a designer's run plays on a copy of the player's record).
    bool persistent = true;

    // Stores the record under "data" and flushes the store to disk; nothing
    // when the record is not persistent.
    void Save() const;
    // The stored record, or a fresh one when nothing is stored. Never writes
    // to disk; a damaged text is copied to "data.corrupt" in memory and
    // reaches the disk with the next save.
    static UserData Load();

    std::string ToJson() const;
    // Reads a stored text. Missing keys keep their fresh values and values
    // outside their range are brought into it. `damaged` is set when some
    // part of the text could not be used (wrong kinds, not an object); the
    // result is then as much of the record as could be read, or a fresh
    // record when the text is not JSON at all.
    static UserData FromJson(const std::string& text, bool& damaged);

    bool operator==(const UserData&) const = default;
};

}  // namespace game
