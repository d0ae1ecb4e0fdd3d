// SPDX-License-Identifier: MIT
// The services' authoring values, kept in assets/Settings rather than in
// code: advert identifiers (Ads.json), the attribution key and application
// identifier, the cross-promotion host and this application's package name
// (Services.json). Read when a component is constructed; tests may put
// their own values in place with Override.
#pragma once

#include <optional>
#include <string>

namespace game {

struct ServiceSettings {
    std::string APP_ID_ANDROID;
    std::string BANNER_ANDROID;
    std::string INTERSTITIAL_ANDROID;
    std::string REWARDED_VIDEO_ANDROID;
    std::string APP_ID_IOS;
    std::string BANNER_IOS;
    std::string INTERSTITIAL_IOS;
    std::string REWARDED_VIDEO_IOS;

    std::string ATTRIBUTION_SDK_KEY;
    std::string ATTRIBUTION_PACKAGE_ANDROID;
    std::string ATTRIBUTION_ID_IOS;
    // Scheme and host (and port) of the cross-promotion endpoint.
    std::string crossPromotionHost;
    std::string packageApp;

    // The values in use: the override, or the settings files (a missing or
    // malformed file is logged and leaves its values empty).
    static ServiceSettings Current();
    static ServiceSettings Load();
    static void Override(std::optional<ServiceSettings> settings);
};

}  // namespace game
