// SPDX-License-Identifier: MIT
// The zorvane page (the browser build): reads its options from the page's
// URL, builds the game's scene and starts the web front end, whose loop goes
// on after main returns.
//
//   zorvane.html?level=N      play level N directly (as --level N)
//   zorvane.html?replay       tap the stage's stored solution (as --replay)
//   zorvane.html?advert=KIND  show an interstitial or rewarded advert
//   zorvane.html?lang=de      the interface in that language (as --lang);
//                             without it the browser's languages choose
//   zorvane.html?promo=PORT   the cross-promotion from http://127.0.0.1:PORT
//                             (tests of the page's HTTP; loopback only)
//
// The assets are the page's packed /assets; saves go to /save, kept in the
// browser's IndexedDB (engine/platform/WebStorage.h).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <emscripten.h>

#include "engine/app/Engine.h"
#include "engine/app/WebFrontEnd.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Log.h"
#include "engine/core/SaveFolder.h"
#include "engine/platform/WebStorage.h"
#include "game/DesignerLoop.h"
#include "game/GameSetup.h"
#include "game/services/ServiceSettings.h"

namespace {

// A language name as the catalogues are named: letters and underscores.
bool LanguageName(const std::string& name) {
    return !name.empty() && name.size() <= 16 &&
           name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
               std::string::npos;
}

// The browser's languages, most wanted first ("de-DE", "de", "en"), as a
// list Catalogue::Languages reads ("de_DE:de:en"); names of another form
// are left out.
std::string BrowserLanguages() {
    std::string list = emscripten_run_script_string(
        "(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "
        "''])"
        ".join(':')");
    std::string out;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(':', start);
        std::string name = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::replace(name.begin(), name.end(), '-', '_');
        if (LanguageName(name))
            out += (out.empty() ? "" : ":") + name;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// One name=value (or a bare name) of the query, decoded enough for our own
// switches: they hold only letters and digits.
void ReadSwitch(const std::string& name, const std::string& value, game::GameOptions& options,
                std::string& language, int& promoPort) {
    if (name == "level") {
        char* end = nullptr;
        long level = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || level < 1 || level > 100000) {
            zv::Log::Warning("Page: level=", value, " is not a whole number from 1; starting as usual");
            return;
        }
        options.level = static_cast<int>(level);
    } else if (name == "replay") {
        options.replay = value.empty() || value == "1" || value == "true";
    } else if (name == "lang") {
        if (LanguageName(value))
            language = value;
        else
            zv::Log::Warning("Page: lang=", value, " is not a language name; the texts stay in English");
    } else if (name == "promo") {
        char* end = nullptr;
        long port = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || port < 1 || port > 65535) {
            zv::Log::Warning("Page: promo=", value, " is not a port number; the cross-promotion is as set");
            return;
        }
        promoPort = static_cast<int>(port);
    } else if (name == "advert") {
        if (value == "interstitial" || value == "rewarded")
            options.advert = value;
        else
            zv::Log::Warning("Page: advert=", value, " is neither interstitial nor rewarded; no advert");
    }
}

game::GameOptions OptionsFromUrl(std::string& language, int& promoPort) {
    game::GameOptions options;
    std::string query = emscripten_run_script_string("location.search");
    if (!query.empty() && query[0] == '?')
        query.erase(0, 1);
    size_t at = 0;
    while (at <= query.size() && !query.empty()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        std::string part = query.substr(at, end - at);
        size_t eq = part.find('=');
        if (!part.empty())
            ReadSwitch(part.substr(0, eq), eq == std::string::npos ? "" : part.substr(eq + 1), options,
                       language, promoPort);
        at = end + 1;
    }
    return options;
}

// The page's lifetime, not main's: the loop runs on after main returns.
std::unique_ptr<zv::Engine> engine;
std::unique_ptr<zv::WebFrontEnd> frontEnd;

}  // namespace

int main() {
    std::string language;
    int promoPort = 0;
    game::GameOptions gameOptions = OptionsFromUrl(language, promoPort);
    // The translations are packed at /locale; without lang= the browser's
    // languages choose, as the environment does on the desktop (English, or
    // a language with no catalogue, keeps the texts as written).
    if (language.empty())
        language = BrowserLanguages();
    if (!language.empty())
        zv::Catalogue::Choose("/locale", zv::Catalogue::Languages(language, nullptr));
    if (promoPort > 0) {
        game::ServiceSettings settings = game::ServiceSettings::Load();
        settings.crossPromotionHost = "http://127.0.0.1:" + std::to_string(promoPort);
        game::ServiceSettings::Override(settings);
    }
    zv::EngineOptions engineOptions;
    engineOptions.dataDir = zv::WebStorage::FOLDER;
    engineOptions.assetsDir = "/assets";
    engineOptions.headless = false;
    engine = std::make_unique<zv::Engine>(engineOptions);
    zv::SaveFolder::Claim();
    if (!game::BuildScene(*engine, gameOptions))
        return 1;
    frontEnd = std::make_unique<zv::WebFrontEnd>();
    // A replay plays the same frames for the same URL, as a headless one.
    frontEnd->fixedFrames = gameOptions.replay;
    if (gameOptions.replay) {
        // The console says once how the replay ended (tests wait for it).
        frontEnd->afterFrame = [level = gameOptions.level, told = false]() mutable {
            auto* replay = engine->scene().FindObjectOfType<game::SolutionReplay>();
            if (told || !replay || replay->outcome() == game::SolutionReplay::Outcome::PENDING)
                return;
            told = true;
            bool won = replay->outcome() == game::SolutionReplay::Outcome::WON;
            zv::Log::Info("Replay: level ", level, won ? " won" : " not won");
        };
    }
    zv::FrontEndOptions options;
    options.title = "Zorvane";
    return frontEnd->Run(*engine, options);
}
