// The zorvane program: parses the command line, builds the game's scene and
// hands it to the window or the headless front end.
#include <CLI/CLI.hpp>

#include "engine/app/Engine.h"
#include "engine/app/HeadlessFrontEnd.h"
#include "engine/app/WindowFrontEnd.h"
#include "game/AppIcon.h"
#include "game/CommandLine.h"
#include "game/GameSetup.h"

int main(int argc, char** argv) {
    CLI::App app{"Zorvane - a magnet puzzle game"};
    app.set_version_flag("--version", "zorvane " ZV_VERSION);
    bool headless = false;
    zv::FrontEndOptions frontEnd;
    std::string dataDir;
    game::GameOptions gameOptions;
    app.add_flag("--headless", headless, "Run without a window or sound");
    app.failure_message(game::OneLineFailure);
    app.add_option("--frames", frontEnd.frames, "Stop after N frames")->check(game::WholeNumberFrom(1));
    app.add_option("--screenshot", frontEnd.screenshot, "Write the last frame to FILE as PNG");
    app.add_option("--width", frontEnd.width,
                   "Window width in points (default: as the window was left, or fitted to the screen)")
        ->check(game::WholeNumberFrom(1));
    app.add_option("--height", frontEnd.height,
                   "Window height in points (default: as the window was left, or fitted to the screen)")
        ->check(game::WholeNumberFrom(1));
    app.add_option("--data-dir", dataDir, "Folder for saves (default $XDG_DATA_HOME/zorvane)");
    app.add_option("--level", gameOptions.level, "Play level N directly")->check(game::WholeNumberFrom(1));
    app.add_option("--stage-file", gameOptions.stageFile,
                   "Play this stage file (any path); it loads again when it changes")
        ->check(CLI::ExistingFile);
    app.add_flag("--replay", gameOptions.replay, "Tap the stage's stored solution once it has loaded");
    app.add_option("--advert", gameOptions.advert,
                   "Show an advert (interstitial or rewarded) once one has loaded")
        ->check(CLI::IsMember({"interstitial", "rewarded"}));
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

    frontEnd.iconPng = game::AppIconBytes();
    frontEnd.appId = ZV_APP_ID;
    zv::EngineOptions engineOptions;
    engineOptions.dataDir = dataDir;
    engineOptions.headless = headless;
    zv::Engine engine(engineOptions);
    if (!game::BuildScene(engine, gameOptions))
        return 1;
    zv::HeadlessFrontEnd headlessFrontEnd;
    zv::WindowFrontEnd windowFrontEnd;
    zv::FrontEnd* runner = headless ? static_cast<zv::FrontEnd*>(&headlessFrontEnd) : &windowFrontEnd;
    return runner->Run(engine, frontEnd);
}
