// SPDX-License-Identifier: MIT
// The zorvane program: parses the command line, builds the game's scene and
// hands it to the window or the headless front end.
#include <cstdio>
#include <cstdlib>

#include <CLI/CLI.hpp>

#include "engine/app/Engine.h"
#include "engine/app/FrameStats.h"
#include "engine/app/HeadlessFrontEnd.h"
#include "engine/app/WindowFrontEnd.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SaveFolder.h"
#include "engine/video/DesktopVideoSource.h"
#include "game/AppIcon.h"
#include "game/CommandLine.h"
#include "game/GameSetup.h"

namespace {
// The longest headless replay without --frames: ten minutes at 30 frames a second.
constexpr int REPLAY_FRAMES = 30 * 600;
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Zorvane - a magnet puzzle game", "zorvane"};
    app.set_version_flag("--version", "zorvane " ZV_VERSION);
    app.footer(game::HelpFooter());
    bool headless = false;
    zv::FrontEndOptions frontEnd;
    std::string dataDir;
    game::GameOptions gameOptions;
    app.add_flag("--headless", headless, "Run without a window or sound");
    app.failure_message(game::OneLineFailure);
    app.add_option("--frames", frontEnd.frames, "Stop after N frames")
        ->type_name("N")
        ->check(game::WholeNumberFrom(1));
    app.add_option("--screenshot", frontEnd.screenshot, "Write the last frame to FILE as PNG")
        ->type_name("FILE");
    app.add_option("--width", frontEnd.width,
                   "Window width in points (default: as the window was left, or fitted to the screen)")
        ->type_name("N")
        ->check(game::WholeNumberFrom(1));
    app.add_option("--height", frontEnd.height,
                   "Window height in points (default: as the window was left, or fitted to the screen)")
        ->type_name("N")
        ->check(game::WholeNumberFrom(1));
    app.add_option("--data-dir", dataDir, "Folder for saves (default $XDG_DATA_HOME/zorvane)")
        ->type_name("DIR");
    app.add_option("--level", gameOptions.level, "Play level N directly")
        ->type_name("N")
        ->check(game::WholeNumberFrom(1));
    app.add_option("--stage-file", gameOptions.stageFile,
                   "Play the stage in FILE (any path); it loads again when the file changes")
        ->type_name("FILE")
        ->check(game::Quiet(CLI::ExistingFile));
    app.add_flag("--replay", gameOptions.replay, "Tap the stage's stored solution once it has loaded");
    app.add_option("--advert", gameOptions.advert,
                   "Show an advert of KIND (interstitial or rewarded) once one has loaded")
        ->type_name("KIND")
        ->check(game::Quiet(CLI::IsMember({"interstitial", "rewarded"})));
    bool frameStats = false;
    app.add_flag("--frame-stats", frameStats,
                 "At exit, print the p50, p99 and longest frame's work and the frames over 33 ms");
    std::string language;
    app.add_option(
           "--lang", language,
           "Show the game's texts in LANG (de, en, ...; default from LANGUAGE, LC_ALL, LC_MESSAGES or "
           "LANG)")
        ->type_name("LANG");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }

    zv::Catalogue::Choose(zv::Paths::LocaleFolder(), zv::Catalogue::Languages(language, std::getenv));
    frontEnd.iconPng = game::AppIconBytes();
    frontEnd.appId = ZV_APP_ID;
    if (headless && gameOptions.replay) {
        // A headless replay ends itself once its outcome is known.
        gameOptions.quitAfterReplay = true;
        if (frontEnd.frames == 0)
            frontEnd.frames = REPLAY_FRAMES;
    }
    // The menu's cross-promotion panel plays videos: the program carries the decoder.
    zv::VideoSource::Set(std::make_unique<zv::DesktopVideoSource>());
    zv::EngineOptions engineOptions;
    engineOptions.dataDir = dataDir;
    engineOptions.headless = headless;
    zv::Engine engine(engineOptions);
    // One game per data folder: a second one on the same folder plays
    // without saving, so neither writes over the other's progress.
    zv::SaveFolder::Claim();
    if (!game::BuildScene(engine, gameOptions))
        return 1;
    zv::HeadlessFrontEnd headlessFrontEnd;
    zv::WindowFrontEnd windowFrontEnd;
    zv::FrontEnd* runner = headless ? static_cast<zv::FrontEnd*>(&headlessFrontEnd) : &windowFrontEnd;
    zv::FrameStats stats;
    if (frameStats)
        frontEnd.frameStats = &stats;
    int status = runner->Run(engine, frontEnd);
    if (frameStats)
        std::printf("%s%s\n", stats.SlowFramesReport().c_str(), stats.Report().c_str());
    // A headless replay answers with its outcome: 0 only for a win.
    if (std::optional<bool> won = game::ReplayWon(engine); headless && won && status == 0 && !*won) {
        if (!engine.quitRequested())
            zv::Log::Error("Replay: the stage was not decided within " + std::to_string(frontEnd.frames) +
                           " frames");
        status = 1;
    }
    // Saves were tried and none reached the disk: the last line says so.
    if (std::string lost = zv::SaveFolder::LostSavesLine(); !lost.empty()) {
        zv::Log::Error(lost);
        return status == 0 ? 3 : status;
    }
    return status;
}
