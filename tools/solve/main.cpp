// SPDX-License-Identifier: MIT
// zorvane-solve N: searches for a winning touch schedule of stage N with the
// fewest taps, and prints it in the stored-solution form. With --play it
// replays a given schedule instead, optionally tracing the bodies.
#include <chrono>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "game/play/GameManager.h"
#include "game/screens/SolutionPlayer.h"
#include "tools/stagelab/Solve.h"

// Sets up one SolveOptions from the command line and then takes one of three paths, each ending in
// its own return. A non-empty --play is tested first, so it wins over --near-stored, and the plain
// search runs when neither is given. The replay drives a single StageRun in this process, while
// both searches hand the options to stagelab::Solve. Exit status 0 means a won replay, a schedule
// found, or a stored solution that was not beaten.
int main(int argc, char** argv) {
    CLI::App app{"zorvane-solve - find a winning touch schedule for a stage"};
    int stage = 0;
    // The bound fields keep their SolveOptions values when an option is absent. The defaults
    // quoted in the help strings are plain text, so a changed default has to be edited in both
    // places.
    stagelab::SolveOptions options;
    std::string play;
    double trace = 0.0;
    bool json = false;
    app.add_option("stage", stage, "Stage number")
        ->required()
        ->check(CLI::Range(1, game::GameManager::MAX_STAGE));
    app.add_option("--assets", options.assets, "Asset folder (default: the game's own)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--interval", options.interval,
                   "Seconds between decisions, in steps of 0.05 (default 0.25)")
        ->check(CLI::Range(0.05, 5.0));
    app.add_option("--max-taps", options.maxTaps, "Most taps tried (default 6)")->check(CLI::Range(1, 12));
    app.add_option("--horizon", options.horizon, "Latest tap, seconds (default: the countdown)");
    app.add_option("--workers", options.workers, "Processes playing at once (default: every core)")
        ->check(CLI::Range(1, 256));
    app.add_option("--beam", options.beam,
                   "Most states kept per number of taps at each decision (default 24)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--refine", options.refine,
                   "Most decisions in all before the search for a tap fewer with a wider beam stops "
                   "(default 12000, 0: none)")
        ->check(CLI::Range(0, 100000000));
    app.add_option("--play", play, "Replay this schedule ([[magnet, seconds], ...]) instead of searching");
    app.add_option("--trace", trace, "With --play: print the bodies' positions every so many seconds");
    app.add_flag("--json", json, "Print only the solution's JSON");
    bool nearStored = false;
    app.add_flag("--near-stored", nearStored,
                 "Look for a win with fewer taps than the stored solution on a 0.05 s grid, tapping only "
                 "within --window seconds of its taps");
    app.add_option("--window", options.window,
                   "With --near-stored: seconds either side of a stored tap (default 0.3)")
        ->check(CLI::Range(0.05, 5.0));
    bool noShutdown = false;
    app.add_flag("--no-shutdown", noShutdown, "Leave the shutdown button out of the search");
    // On a bad value or --help this macro returns from main, so the code below sees only values
    // that passed their range checks.
    CLI11_PARSE(app, argc, argv);
    zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);
    options.shutdown = !noShutdown;

    if (!play.empty()) {
        std::string error;
        // Text that does not parse ends with 2, which keeps it apart from the 1 of a stage that
        // fails to load or a replay that is not won.
        auto schedule = stagelab::ParseSchedule(play, error);
        if (!schedule) {
            std::cerr << "--play: " << error << "\n";
            return 2;
        }
        stagelab::StageRun run(options.assets, stage);
        if (!run.Load()) {
            std::cerr << run.error() << "\n";
            return 1;
        }
        stagelab::RunResult r;
        stagelab::RunOptions runOptions;
        if (trace > 0.0) {
            // Printed from inside the same play the plain --play runs, so a
            // trace shows the outcome it reports, tap for tap.
            double next = 0.0;
            // run and next are captured by reference, so both have to outlive the Run call below.
            runOptions.afterFrame = [&run, &next, trace] {
                // The small tolerance absorbs rounding: with --trace 0.1 the third due time adds
                // up to 0.30000000000000004, and a frame at 0.3 would otherwise miss it and print
                // one frame late.
                if (run.Seconds() + 1e-9 < next)
                    return;
                // Steps from the due time, not from the current time, so lateness does not add up:
                // --trace 0.5 is due at 0, 0.5, 1.0 and so on.
                next += trace;
                std::printf("%6.2f", run.Seconds());
                for (auto& p : run.BodyPositions())
                    std::printf("  (%.2f %.2f %.2f)", p.x, p.y, p.z);
                std::printf("\n");
            };
        }
        r = run.Run(*schedule, runOptions);
        // The coin division is in integers and drops the remainder: 57 prints as 5.
        std::printf("%s after %.2f s, %.1f s left, %d coins, bomb at finish: %s\n",
                    stagelab::OutcomeName(r.outcome), r.seconds, r.timeLeft, r.coins / 10,
                    r.bombFinished ? "yes" : "no");
        return r.outcome == stagelab::Outcome::Win ? 0 : 1;
    }

    if (nearStored) {
        std::string error;
        auto stored = game::StoredSolution(stage, error);
        // With --assets the solution read above is replaced by the one in that folder, so the
        // search and the tap count it has to beat concern the same stage data.
        if (!options.assets.empty())
            stored = game::StoredSolutionOfFile(
                options.assets + "/Data/Map/default/" + std::to_string(stage) + ".txt", error);
        if (!stored || stored->empty()) {
            std::cerr << "stage " << stage << ": no stored solution" << (error.empty() ? "" : ": ") << error
                      << "\n";
            return 2;
        }
        int taps = static_cast<int>(stored->size());
        // One tap less would leave a limit of zero, so the answer is given without a search.
        if (taps < 2) {
            std::printf("stage %d: fewest 1 taps (the stored solution has one)\n", stage);
            return 0;
        }
        // These assignments override --interval, --max-taps and --refine, while --window still
        // applies. A stored solution of 4 taps gives a limit of 3.
        options.interval = 0.05;
        options.maxTaps = taps - 1;
        options.refine = 0;
        options.near = stagelab::TapTimes(*stored);
        auto began = std::chrono::steady_clock::now();
        stagelab::SolveResult s = stagelab::Solve(stage, options);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // The status is the reverse of the plain search: finding a schedule here returns 1,
        // because the stored solution was beaten.
        if (s.found) {
            std::printf("stage %d: beaten: %zu taps, fewer than the stored %d: %s (%d decisions, %.2f s)\n",
                        stage, s.schedule.size(), taps, stagelab::ScheduleJson(s.schedule).c_str(),
                        s.candidates, took);
            return 1;
        }
        std::printf(
            "stage %d: fewest %d taps: none with fewer near the stored taps on the 0.05 s grid "
            "(%d decisions, %.2f s)\n",
            stage, taps, s.candidates, took);
        return 0;
    }

    auto began = std::chrono::steady_clock::now();
    stagelab::SolveResult s = stagelab::Solve(stage, options);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The failure goes to stderr, so this code adds nothing to stdout for a reader of --json.
    if (!s.found) {
        std::fprintf(
            stderr, "stage %d: no winning schedule with up to %d taps (%d decisions played, %.2f s)%s%s\n",
            stage, options.maxTaps, s.candidates, took, s.error.empty() ? "" : ": ", s.error.c_str());
        return 1;
    }
    if (json) {
        std::printf("%s\n", stagelab::ScheduleJson(s.schedule).c_str());
    } else {
        std::printf(
            "stage %d: %zu taps, won after %.2f s (%.1f s left, %d coins); %d decisions played in %.2f s\n",
            stage, s.schedule.size(), s.run.seconds, s.run.timeLeft, s.run.coins / 10, s.candidates, took);
        std::printf("\"solution\":%s\n", stagelab::ScheduleJson(s.schedule).c_str());
    }
    return 0;
}
