// SPDX-License-Identifier: MIT
#include "game/data/UserData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/resources/TypeRegistry.h"
#include "game/data/Quarvel.h"

namespace game {

namespace {

using Json = nlohmann::json;

// A stored value as a warning shows it: at most 40 characters.
std::string Shown(const std::string& text) {
    constexpr size_t MOST = 40;
    return text.size() <= MOST ? text : text.substr(0, MOST) + "...";
}

// Reads an integer field; false when present but not an integral number.
bool ReadInt(const Json& doc, const char* key, int& out) {
    // A missing key is no damage: `out` keeps the default it came with, so a record lacking a
    // field still loads. The other readers do the same.
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    // Held in 64 bits first, so that a large number stops at the int limit instead of wrapping:
    // 3000000000 ends as 2147483647.
    long long value = 0;
    if (it->is_number_integer()) {
        // An unsigned value above LLONG_MAX is capped before the cast, which could otherwise turn
        // it negative.
        value = it->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                               it->get<unsigned long long>(), LLONG_MAX))
                                         : it->get<long long>();
    } else if (it->is_number_float()) {
        // A whole number written as a float is accepted: 5.0 gives 5, while 5.5 is refused and the
        // default stays.
        double d = it->get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) {
            zv::Log::Warning("UserData: \"" + std::string(key) + "\" is not a whole number: " + it->dump());
            return false;
        }
        // LLONG_MAX as a double rounds up to 2^63, which is out of range for the cast; 9.2e18 lies
        // just below it.
        value = static_cast<long long>(std::clamp(d, static_cast<double>(LLONG_MIN), 9.2e18));
    } else {
        zv::Log::Warning("UserData: \"" + std::string(key) + "\" is not a number: " + it->dump());
        return false;
    }
    out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return true;
}

bool ReadBool(const Json& doc, const char* key, bool& out) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    // Numbers and quoted words are not converted: 1 or "true" leaves the default in place and
    // counts as damage.
    if (!it->is_boolean()) {
        zv::Log::Warning("UserData: \"" + std::string(key) + "\" is not true or false: " + it->dump());
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadString(const Json& doc, const char* key, std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    // Just the JSON type is tested here; whether the text names a real skin is settled by
    // KeepSkinsValid.
    if (!it->is_string()) {
        zv::Log::Warning("UserData: \"" + std::string(key) + "\" is not a string: " + it->dump());
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadStringList(const Json& doc, const char* key, std::vector<std::string>& out) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    if (!it->is_array()) {
        zv::Log::Warning("UserData: \"" + std::string(key) + "\" is not a list: " + it->dump());
        return false;
    }
    std::vector<std::string> list;
    size_t refused = 0;
    std::string first;
    for (const Json& entry : *it) {
        // The valid strings are kept in their order. Of the refused entries just the first is
        // remembered, enough for a single warning however long the list is.
        if (entry.is_string())
            list.push_back(entry.get<std::string>());
        else if (refused++ == 0)
            first = entry.dump();
    }
    if (refused == 1)
        zv::Log::Warning("UserData: an entry of \"" + std::string(key) +
                         "\" is not a string: " + Shown(first));
    else if (refused > 1)
        zv::Log::Warning("UserData: " + std::to_string(refused) + " entries of \"" + std::string(key) +
                         "\" are not strings, the first " + Shown(first));
    // The good entries are taken even when others were refused. The false result still marks the
    // record as damaged, which makes Load keep the stored text.
    out = std::move(list);
    return refused == 0;
}

// Repairs a value in place and returns nothing, so an out-of-range number alone does not count as
// damage and causes no backup copy in Load.
void KeepInRange(const char* key, int& value, int low, int high) {
    int kept = std::clamp(value, low, high);
    if (kept != value) {
        // A counter brought back into its range loses nothing the player
        // owns: a development note. Values dropped above are written always.
        Quarvel::LogWarning("UserData: \"" + std::string(key) + "\" " + std::to_string(value) +
                            " is outside " + std::to_string(low) + ".." + std::to_string(high) + "; using " +
                            std::to_string(kept));
        value = kept;
    }
}

// "SK001" to "SK061": the skins that exist.
bool IsSkinId(const std::string& id) {
    // The exact length leaves three characters for the number, so stoi below cannot overflow:
    // "SK007" gives 7.
    if (id.size() != 5 || id[0] != 'S' || id[1] != 'K')
        return false;
    // stoi alone would accept a sign or leading spaces, as in "SK+12", and would throw on letters.
    for (size_t i = 2; i < 5; ++i) {
        if (id[i] < '0' || id[i] > '9')
            return false;
    }
    int number = std::stoi(id.substr(2));
    return number >= UserData::MIN_SKIN && number <= UserData::MAX_SKIN;
}

// Owned skins are real ones and include the first. The worn one need only be
// a real skin: the theme rotation puts skins on that the player has not
// bought, and they stay on across a restart.
void KeepSkinsValid(UserData& data) {
    std::vector<std::string> kept;
    size_t dropped = 0;
    std::string first;
    for (const std::string& id : data.collectedSkin) {
        if (IsSkinId(id))
            kept.push_back(id);
        else if (dropped++ == 0)
            first = id;
    }
    // One line however many there are.
    if (dropped == 1)
        zv::Log::Warning("UserData: \"collectedSkin\" holds \"" + Shown(first) +
                         "\", which is no skin; dropped");
    else if (dropped > 1)
        zv::Log::Warning("UserData: \"collectedSkin\" holds " + std::to_string(dropped) +
                         " entries that are no skin, the first \"" + Shown(first) + "\"; dropped");
    // Also covers an empty list and one whose entries were all dropped: the player then owns the
    // first skin alone.
    if (std::find(kept.begin(), kept.end(), UserData::FIRST_SKIN) == kept.end()) {
        zv::Log::Warning(std::string("UserData: \"collectedSkin\" lacks ") + UserData::FIRST_SKIN +
                         ", which every player owns; added");
        kept.insert(kept.begin(), UserData::FIRST_SKIN);
    }
    data.collectedSkin = std::move(kept);
    if (!IsSkinId(data.equippedSkin)) {
        zv::Log::Warning("UserData: \"equippedSkin\" \"" + data.equippedSkin + "\" is no skin; wearing " +
                         UserData::FIRST_SKIN);
        data.equippedSkin = UserData::FIRST_SKIN;
    }
}

}  // namespace

std::string UserData::ToJson() const {
    // The ordered type keeps the keys as written here; plain json would sort them.
    nlohmann::ordered_json doc;
    // FromJson looks up these same keys. One renamed on one side alone would count as missing, and
    // its field would silently return to the default.
    doc["level"] = level;
    doc["coin"] = coin;
    doc["giftCounter"] = giftCounter;
    doc["sound"] = sound;
    doc["vibrate"] = vibrate;
    doc["collectedSkin"] = collectedSkin;
    doc["equippedSkin"] = equippedSkin;
    doc["skinCounter"] = skinCounter;
    doc["skintheme"] = skintheme;
    doc["skyCounter"] = skyCounter;
    doc["skyTheme"] = skyTheme;
    // An indent of -1 puts everything on one line. With `replace`, invalid UTF-8 in a string
    // becomes U+FFFD; the default handler would throw, and Save would write nothing.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Starts from a default record and overwrites it field by field, so a bad field costs only itself.
// `damaged` reports text that is no JSON object or a field of the wrong type; the range and skin
// repairs at the end do not set it.
UserData UserData::FromJson(const std::string& text, bool& damaged) {
    damaged = false;
    UserData data;
    std::string error;
    auto doc = zv::ParseJsonText(text, error);
    if (!doc || !doc->is_object()) {
        Quarvel::LogError("UserData: the stored record cannot be read (" +
                          (doc ? std::string("not a JSON object") : error) +
                          "); starting from a fresh record");
        damaged = true;
        return data;
    }
    // `&=` does not short-circuit as `&&` would: the fields after a bad one are still read.
    bool clean = true;
    clean &= ReadInt(*doc, "level", data.level);
    clean &= ReadInt(*doc, "coin", data.coin);
    clean &= ReadInt(*doc, "giftCounter", data.giftCounter);
    clean &= ReadBool(*doc, "sound", data.sound);
    clean &= ReadBool(*doc, "vibrate", data.vibrate);
    clean &= ReadStringList(*doc, "collectedSkin", data.collectedSkin);
    clean &= ReadString(*doc, "equippedSkin", data.equippedSkin);
    clean &= ReadInt(*doc, "skinCounter", data.skinCounter);
    clean &= ReadInt(*doc, "skintheme", data.skintheme);
    clean &= ReadInt(*doc, "skyCounter", data.skyCounter);
    clean &= ReadInt(*doc, "skyTheme", data.skyTheme);
    damaged = !clean;

    // The counters index tables elsewhere; a damaged store must not reach past them.
    // Below INT_MAX: a win adds one.
    KeepInRange("level", data.level, 1, MAX_LEVEL);
    // ReadInt has already capped the top, so here only a negative balance changes, to 0.
    KeepInRange("coin", data.coin, 0, INT_MAX);
    KeepInRange("giftCounter", data.giftCounter, 0, MAX_GIFT_COUNTER);
    // The theme rotation tests its counters with ==, so one beyond its step count would go on
    // climbing without advancing the theme.
    KeepInRange("skinCounter", data.skinCounter, 0, MAX_SKIN_COUNTER);
    KeepInRange("skintheme", data.skintheme, MIN_SKIN_THEME, MAX_SKIN_THEME);
    KeepInRange("skyCounter", data.skyCounter, 0, MAX_SKY_COUNTER);
    KeepInRange("skyTheme", data.skyTheme, 0, MAX_SKY_THEME);
    KeepSkinsValid(data);
    return data;
}

UserData UserData::Load() {
    std::string text = zv::PlayerPrefs::GetString(PREFS_KEY);
    // Nothing stored is the normal state of a first run: defaults, no warning and no backup.
    if (text.empty())
        return UserData{};
    bool damaged = false;
    UserData data = FromJson(text, damaged);
    // The next Save replaces the text under PREFS_KEY with the repaired record, so the stored text
    // is set aside first.
    if (damaged) {
        // Each damaged text gets a key of its own ("data.corrupt", then
        // "data.corrupt.1", ...); the same text seen again is not copied twice.
        for (int n = 0;; ++n) {
            // The search ends at the first free key or at one already holding this text. With n =
            // 0 and n = 1 taken by other texts, the copy goes under the suffix ".2".
            std::string key = std::string(CORRUPT_KEY) + (n == 0 ? "" : "." + std::to_string(n));
            if (!zv::PlayerPrefs::HasKey(key)) {
                zv::PlayerPrefs::SetString(key, text);
                zv::Log::Warning("UserData: the unreadable stored text is kept under \"" + key + "\"");
                break;
            }
            if (zv::PlayerPrefs::GetString(key) == text)
                break;
        }
    }
    return data;
}

void UserData::Save() const {
    // A record with `persistent` off can be changed and saved like any other without touching the
    // player's stored one.
    if (!persistent)
        return;
    // The whole record is written each time, so several fields can be changed first and saved with
    // one call, as the theme rotation does.
    zv::PlayerPrefs::SetString(PREFS_KEY, ToJson());
    zv::PlayerPrefs::Save();
}

}  // namespace game

using game::UserData;

// `persistent` is neither registered here nor written by ToJson: it belongs to the object in
// memory, not to the stored record.
ZV_REGISTER_TYPE(UserData) {
    type.Field("level", &UserData::level)
        .Field("coin", &UserData::coin)
        .Field("giftCounter", &UserData::giftCounter)
        .Field("sound", &UserData::sound)
        .Field("vibrate", &UserData::vibrate)
        .Field("collectedSkin", &UserData::collectedSkin)
        .Field("equippedSkin", &UserData::equippedSkin)
        .Field("skinCounter", &UserData::skinCounter)
        .Field("skintheme", &UserData::skintheme)
        .Field("skyCounter", &UserData::skyCounter)
        .Field("skyTheme", &UserData::skyTheme);
}
