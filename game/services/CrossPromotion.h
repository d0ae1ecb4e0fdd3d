// SPDX-License-Identifier: MIT
// The cross-promotion records. The endpoint answers a JSON array of app
// objects; the last good answer is kept under the preference key "cpvideo"
// wrapped as {"apps": <the body as received>}, and that wrapped text is what
// is parsed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class B_App {
public:
    int32_t Platform = 0;
    std::string Package;
    std::string Title;
    std::string Description;
    std::string URL;
    std::string VideoURL;

    int32_t AppPlatform() const { return Platform; }
    void SetAppPlatform(int32_t v) { Platform = v; }
    const std::string& AppPackage() const { return Package; }
    void SetAppPackage(const std::string& v) { Package = v; }
    const std::string& AppTitle() const { return Title; }
    void SetAppTitle(const std::string& v) { Title = v; }
    const std::string& AppDescription() const { return Description; }
    void SetAppDescription(const std::string& v) { Description = v; }
    const std::string& AppURL() const { return URL; }
    void SetAppURL(const std::string& v) { URL = v; }
};

class B_Apps {
public:
    std::vector<B_App> apps;
    const std::vector<B_App>& Apps() const { return apps; }
    std::vector<B_App>& Apps() { return apps; }
};

// The cache text of an endpoint body: {"apps": <body>}.
std::string WrapCrossPromotionBody(const std::string& body);

// Parses a wrapped text into `out`. The text must parse whole: an object
// whose "apps" is an array of objects. Keys are matched by name; a missing
// key, or one of the wrong type, leaves its field empty or 0; unknown keys
// are ignored. False (with the reason in `error`) leaves `out` untouched.
// A plain function of its input, for the fuzzer as much as for the game.
bool ParseCrossPromotion(const std::string& wrapped, B_Apps& out, std::string* error = nullptr);

}  // namespace game
