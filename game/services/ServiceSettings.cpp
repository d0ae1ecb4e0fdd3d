// SPDX-License-Identifier: MIT
#include "game/services/ServiceSettings.h"

#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "game/data/Quarvel.h"

namespace game {

namespace {
// Fills one struct of service identifiers from two JSON files, unless a complete replacement has
// been installed. Current checks for the replacement under the mutex and otherwise goes on to
// Load, which reads both files again on each call and copies the strings it finds. Nothing is
// cached, so an edited file takes effect at the next call.
std::mutex overrideMutex;
// Built at first use, and shared: hold overrideMutex for as long as the returned reference is
// used.
std::optional<ServiceSettings>& Overridden() {
    static std::optional<ServiceSettings> value;
    return value;
}

nlohmann::json ReadObject(const std::string& name) {
    std::string file = zv::Paths::SettingsFolder() + "/" + name;
    std::string error;
    std::optional<nlohmann::json> doc = zv::ParseJsonFile(file, error);
    // An array or a bare number parses without error but has no keys to look up, so it is handled
    // like an unreadable file.
    if (!doc || !doc->is_object()) {
        Quarvel::LogError("Settings: " + file + " is not a JSON object (" + (doc ? "another value" : error) +
                          "); its services run without their identifiers");
        return nlohmann::json::object();
    }
    return *doc;
}

// Leaves out as it was when the key is absent or not a string; a number under packageApp gives an
// empty value, not an exception.
void Take(const nlohmann::json& doc, const char* key, std::string& out) {
    if (doc.contains(key) && doc[key].is_string())
        out = doc[key].get<std::string>();
}
}  // namespace

ServiceSettings ServiceSettings::Load() {
    ServiceSettings s;
    nlohmann::json ads = ReadObject("Ads.json");
    Take(ads, "APP_ID_ANDROID", s.APP_ID_ANDROID);
    Take(ads, "BANNER_ANDROID", s.BANNER_ANDROID);
    Take(ads, "INTERSTITIAL_ANDROID", s.INTERSTITIAL_ANDROID);
    Take(ads, "REWARDED_VIDEO_ANDROID", s.REWARDED_VIDEO_ANDROID);
    Take(ads, "APP_ID_IOS", s.APP_ID_IOS);
    Take(ads, "BANNER_IOS", s.BANNER_IOS);
    Take(ads, "INTERSTITIAL_IOS", s.INTERSTITIAL_IOS);
    Take(ads, "REWARDED_VIDEO_IOS", s.REWARDED_VIDEO_IOS);
    nlohmann::json services = ReadObject("Services.json");
    Take(services, "ATTRIBUTION_SDK_KEY", s.ATTRIBUTION_SDK_KEY);
    Take(services, "ATTRIBUTION_PACKAGE_ANDROID", s.ATTRIBUTION_PACKAGE_ANDROID);
    Take(services, "ATTRIBUTION_ID_IOS", s.ATTRIBUTION_ID_IOS);
    Take(services, "crossPromotionHost", s.crossPromotionHost);
    Take(services, "packageApp", s.packageApp);
    return s;
}

ServiceSettings ServiceSettings::Current() {
    {
        // The copy is made while the lock is held; the lock ends with this block, so Load's file
        // reads never hold up another thread.
        std::lock_guard lock(overrideMutex);
        if (Overridden())
            return *Overridden();
    }
    return Load();
}

// Passing nullopt removes the replacement, and Current goes back to the files.
void ServiceSettings::Override(std::optional<ServiceSettings> settings) {
    std::lock_guard lock(overrideMutex);
    Overridden() = std::move(settings);
}

}  // namespace game
