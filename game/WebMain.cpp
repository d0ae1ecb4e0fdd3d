// SPDX-License-Identifier: MIT
// The zorvane page (the browser build): reads its options from the page's
// URL, builds the game's scene and starts the web front end, whose loop goes
// on after main returns.
//
//   zorvane.html?level=N      play level N directly (as --level N)
//   zorvane.html?replay       tap the stage's stored solution (as --replay)
//   zorvane.html?advert=KIND  show an interstitial or rewarded advert
//   zorvane.html?lang=de      the interface in that language (as --lang)
//
// The assets are the page's packed /assets; saves go to /save, kept in the
// browser's IndexedDB (engine/platform/WebStorage.h).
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

namespace {

// One name=value (or a bare name) of the query, decoded enough for our own
// switches: they hold only letters and digits.
void ReadSwitch(const std::string& name, const std::string& value, game::GameOptions& options,
                std::string& language) {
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
        bool plain = !value.empty() && value.size() <= 16 &&
                     value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
                         std::string::npos;
        if (plain)
            language = value;
        else
            zv::Log::Warning("Page: lang=", value, " is not a language name; the texts stay in English");
    } else if (name == "advert") {
        if (value == "interstitial" || value == "rewarded")
            options.advert = value;
        else
            zv::Log::Warning("Page: advert=", value, " is neither interstitial nor rewarded; no advert");
    }
}

game::GameOptions OptionsFromUrl(std::string& language) {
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
                       language);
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
    game::GameOptions gameOptions = OptionsFromUrl(language);
    // The translations are packed at /locale; no lang= keeps the texts as
    // written.
    if (!language.empty())
        zv::Catalogue::Choose("/locale", zv::Catalogue::Languages(language, nullptr));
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
