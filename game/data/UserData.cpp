#include "game/data/UserData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/resources/JsonText.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

namespace {

using Json = nlohmann::json;

// Reads an integer field; false when present but not an integral number.
bool ReadInt(const Json& doc, const char* key, int& out) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    long long value = 0;
    if (it->is_number_integer()) {
        value = it->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                               it->get<unsigned long long>(), LLONG_MAX))
                                         : it->get<long long>();
    } else if (it->is_number_float()) {
        double d = it->get<double>();
        if (!std::isfinite(d) || d != std::floor(d)) {
            zv::Log::Warning("UserData: \"", key, "\" is not a whole number: ", it->dump());
            return false;
        }
        value = static_cast<long long>(std::clamp(d, static_cast<double>(LLONG_MIN), 9.2e18));
    } else {
        zv::Log::Warning("UserData: \"", key, "\" is not a number: ", it->dump());
        return false;
    }
    out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return true;
}

bool ReadBool(const Json& doc, const char* key, bool& out) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    if (!it->is_boolean()) {
        zv::Log::Warning("UserData: \"", key, "\" is not true or false: ", it->dump());
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool ReadString(const Json& doc, const char* key, std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    if (!it->is_string()) {
        zv::Log::Warning("UserData: \"", key, "\" is not a string: ", it->dump());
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
        zv::Log::Warning("UserData: \"", key, "\" is not a list: ", it->dump());
        return false;
    }
    bool clean = true;
    std::vector<std::string> list;
    for (const Json& entry : *it) {
        if (entry.is_string()) {
            list.push_back(entry.get<std::string>());
        } else {
            zv::Log::Warning("UserData: an entry of \"", key, "\" is not a string: ", entry.dump());
            clean = false;
        }
    }
    out = std::move(list);
    return clean;
}

void KeepInRange(const char* key, int& value, int low, int high) {
    int kept = std::clamp(value, low, high);
    if (kept != value) {
        zv::Log::Warning("UserData: \"", key, "\" ", value, " is outside ", low, "..", high, "; using ",
                         kept);
        value = kept;
    }
}

}  // namespace

std::string UserData::ToJson() const {
    nlohmann::ordered_json doc;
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
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

UserData UserData::FromJson(const std::string& text, bool& damaged) {
    damaged = false;
    UserData data;
    std::string error;
    auto doc = zv::ParseJsonText(text, error);
    if (!doc || !doc->is_object()) {
        zv::Log::Error("UserData: the stored record cannot be read (", doc ? "not a JSON object" : error,
                       "); starting from a fresh record");
        damaged = true;
        return data;
    }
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
    KeepInRange("level", data.level, 1, INT_MAX);
    KeepInRange("coin", data.coin, 0, INT_MAX);
    KeepInRange("giftCounter", data.giftCounter, 0, MAX_GIFT_COUNTER);
    KeepInRange("skinCounter", data.skinCounter, 0, MAX_SKIN_COUNTER);
    KeepInRange("skintheme", data.skintheme, MIN_SKIN_THEME, MAX_SKIN_THEME);
    KeepInRange("skyCounter", data.skyCounter, 0, MAX_SKY_COUNTER);
    KeepInRange("skyTheme", data.skyTheme, 0, MAX_SKY_THEME);
    return data;
}

UserData UserData::Load() {
    std::string text = zv::PlayerPrefs::GetString(PREFS_KEY);
    if (text.empty())
        return UserData{};
    bool damaged = false;
    UserData data = FromJson(text, damaged);
    if (damaged) {
        zv::PlayerPrefs::SetString(CORRUPT_KEY, text);
        zv::Log::Warning("UserData: the unreadable stored text is kept under \"", CORRUPT_KEY, "\"");
    }
    return data;
}

void UserData::Save() const {
    zv::PlayerPrefs::SetString(PREFS_KEY, ToJson());
    zv::PlayerPrefs::Save();
}

}  // namespace game

using game::UserData;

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
