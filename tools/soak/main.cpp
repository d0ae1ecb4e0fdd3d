// SPDX-License-Identifier: MIT
// zorvane-soak: plays many levels in a row headless through the program's own
// screens: the menu's play button, each stage's stored solution played by
// game::SolutionPlayer (taps on the electromagnets and the shutdown button,
// as the game's --replay and the stage tools play it), the win screen's button that takes the coins, the
// reward and tutorial screens' buttons when they come, the fade into the next level. Only what a player could
// touch is touched: a button is tapped at its centre when it is shown, interactable and the first thing under
// that point. Levels above the last stage come from the random reuse. The platform services are their
// recording forms. Every --every levels it prints frame time and resident memory; it fails (exit 1) when a
// level is not won or a step of its solution cannot be tapped, a warning or error line is logged, or memory
// grows.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Services.h"
#include "engine/platform/Vibrator.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"
#include "engine/video/DesktopVideoSource.h"
#include "game/GameSetup.h"
#include "game/play/GameManager.h"
#include "game/play/Stage.h"
#include "game/rewards/UIReward.h"
#include "game/rewards/UIWin.h"
#include "game/screens/SolutionPlayer.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"
#include "game/screens/UITutorial.h"

namespace {

using Clock = std::chrono::steady_clock;

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Block {
    int frames = 0;
    double frameSeconds = 0.0;
    double worstFrame = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zorvane-soak - many levels in a row through the program's screens"};
    int levels = 300;
    int every = 50;
    double growthMb = 16.0;
    app.add_option("--levels", levels, "Levels to play")->check(CLI::Range(1, 100000));
    app.add_option("--every", every, "Report after this many levels")->check(CLI::Range(1, 100000));
    app.add_option("--growth", growthMb, "Resident memory growth allowed after the first report (MB)");
    CLI11_PARSE(app, argc, argv);

    int badLines = 0;
    std::string firstBad;
    zv::Log::SetConsoleLevel(zv::LogLevel::WARNING);
    zv::Log::AddSink([&](zv::LogLevel level, const std::string& line) {
        if (level == zv::LogLevel::INFO)
            return;
        if (badLines++ == 0)
            firstBad = line;
    });
    zv::AdsSdk::Set(std::make_unique<zv::RecordingAdsSdk>());
    zv::GameAnalytics::Set(std::make_unique<zv::RecordingGameAnalytics>());
    zv::SocialSdk::Set(std::make_unique<zv::RecordingSocialSdk>());
    zv::AttributionService::Set(std::make_unique<zv::RecordingAttributionService>());
    zv::AchievementsService::Set(std::make_unique<zv::RecordingAchievementsService>());
    zv::Vibrator::Set(std::make_unique<zv::RecordingVibrator>());
    // The program's own video decoder, as in the game.
    zv::VideoSource::Set(std::make_unique<zv::DesktopVideoSource>());

    char folder[] = "/tmp/zorvane-soak-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("zorvane-soak: mkdtemp");
        return 2;
    }
    int status = 0;
    {
        zv::EngineOptions options;
        options.dataDir = folder;
        zv::Engine engine(options);
        game::BuildScene(engine, {});
        auto* ui = game::UIManager::Instance();
        auto* gm = game::GameManager::Instance();
        if (!ui || !gm) {
            std::fprintf(stderr, "zorvane-soak: the program's scene has no screen controller\n");
            return 2;
        }
        Block block;
        auto frame = [&] {
            auto start = Clock::now();
            engine.Frame();
            double took = std::chrono::duration<double>(Clock::now() - start).count();
            ++block.frames;
            block.frameSeconds += took;
            block.worstFrame = std::max(block.worstFrame, took);
        };
        // A tap on a button where a player would put a finger; false when it
        // is not shown, not interactable or covered.
        auto press = [&](zv::Button* button) {
            if (!button || !button->interactable || !button->gameObject().activeInHierarchy())
                return false;
            auto* rect = button->gameObject().GetComponent<zv::RectTransform>();
            if (!rect)
                return false;
            zv::Rect r = rect->GetWorldRect();
            glm::vec2 centre = (r.min + r.max) * 0.5f;
            if (engine.scene().GetSystem<zv::UIInputSystem>().ButtonAt(centre) != button)
                return false;
            zv::Input::Tap(centre, 0);
            frame();
            frame();
            return true;
        };
        // The buttons that carry a player forward, whichever screen is up.
        int menuTaps = 0, tutorialTaps = 0, winTaps = 0, rewardTaps = 0;
        auto forward = [&] {
            if (ui->currState == game::UISTATE::MAINMENU && ui->uiMainMenu &&
                press(ui->uiMainMenu->play.Get()))
                return ++menuTaps, true;
            if (ui->uiTutorial && press(ui->uiTutorial->nextStep.Get()))
                return ++tutorialTaps, true;
            if (ui->currState == game::UISTATE::WIN && ui->uiWin && press(ui->uiWin->next.Get()))
                return ++winTaps, true;
            if (ui->uiReward && press(ui->uiReward->next.Get()))
                return ++rewardTaps, true;
            return false;
        };
        // Ready to play: the level's stage is in and the gameplay screen is up.
        auto ready = [&] {
            return ui->currState == game::UISTATE::GAMEPLAY && !gm->isLoading() && gm->currStage &&
                   !gm->kibbos.empty() && !ui->isWin && !ui->isLose;
        };
        std::printf("%8s %8s %14s %13s %9s %10s\n", "levels", "frames", "mean frame ms", "max frame ms",
                    "RSS MB", "bad lines");
        double firstRss = 0.0, lastRss = 0.0;
        int won = 0;
        for (int played = 1; played <= levels; ++played) {
            for (int i = 0; i < 60 * 60 && !ready(); ++i) {
                if (!forward())
                    frame();
            }
            if (!ready()) {
                std::fprintf(stderr, "zorvane-soak: level %d never became playable (screen %d)\n",
                             ui->Level(), static_cast<int>(ui->currState));
                status = 1;
                break;
            }
            int level = ui->Level();
            int file = level <= game::GameManager::MAX_STAGE ? level : gm->currLevels;
            std::string error;
            auto solution = game::StoredSolution(file, error);
            if (!solution) {
                std::fprintf(stderr, "zorvane-soak: level %d: %s\n", level, error.c_str());
                status = 1;
                break;
            }
            game::SolutionPlayer player(
                engine.scene(), *solution,
                "level " + std::to_string(level) + " (stage " + std::to_string(file) + ")");
            for (auto state = player.Advance(0.0); state == game::SolutionPlayer::State::PLAYING;
                 state = player.Advance(zv::Time::unscaledDeltaTime))
                frame();
            if (player.state() == game::SolutionPlayer::State::FAILED) {
                std::fprintf(stderr, "zorvane-soak: %s\n", player.error().c_str());
                status = 1;
                break;
            }
            if (!player.missed().empty()) {
                std::fprintf(stderr, "zorvane-soak: %s\n", player.missed().c_str());
                status = 1;
            }
            for (int i = 0; i < 60 * 40 && !ui->isWin && !ui->isLose; ++i)
                frame();
            if (ui->isWin && !ui->isLose) {
                ++won;
            } else {
                std::fprintf(stderr, "zorvane-soak: level %d (stage %d) was not won after %d taps\n", level,
                             file, player.taps());
                status = 1;
                break;
            }
            // The win screen comes up; the next pass through the loop takes its coins and moves on.
            for (int i = 0; i < 60 * 10 && ui->currState == game::UISTATE::GAMEPLAY; ++i)
                frame();
            if (played % every == 0 || played == levels) {
                lastRss = ResidentMegabytes();
                if (firstRss == 0.0)
                    firstRss = lastRss;
                std::printf("%8d %8d %14.3f %13.3f %9.1f %10d\n", played, block.frames,
                            1000.0 * block.frameSeconds / std::max(block.frames, 1),
                            1000.0 * block.worstFrame, lastRss, badLines);
                std::fflush(stdout);
                block = {};
            }
        }
        std::printf("buttons tapped: menu play %d, tutorial %d, win screen %d, reward screen %d\n", menuTaps,
                    tutorialTaps, winTaps, rewardTaps);
        std::printf(
            "won %d of %d levels; resident memory %.1f MB after the first report, %.1f MB at the end\n", won,
            levels, firstRss, lastRss);
        if (won != levels)
            status = 1;
        if (lastRss - firstRss > growthMb) {
            std::fprintf(stderr, "zorvane-soak: resident memory grew by %.1f MB\n", lastRss - firstRss);
            status = 1;
        }
    }
    if (badLines > 0) {
        std::fprintf(stderr, "zorvane-soak: %d warning or error lines, the first: %s\n", badLines,
                     firstBad.c_str());
        status = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
