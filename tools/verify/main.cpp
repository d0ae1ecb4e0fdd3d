// SPDX-License-Identifier: MIT
// zorvane-verify: plays every stage headless on the real engine and checks
// that it is a puzzle (see tools/stagelab/Verify.h): its stored solution wins
// through taps on screen, no simple schedule wins with fewer taps, a bomb
// shapes the solution, the shutdown button is needed where the solution
// uses it, and no two stages are one puzzle.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "game/play/GameManager.h"
#include "tools/stagelab/Verify.h"

int main(int argc, char** argv) {
    CLI::App app{"zorvane-verify - prove each stage is a puzzle"};
    int only = 0;
    std::string assets;
    std::string solutionFile;
    bool json = false;
    bool quiet = false;
    stagelab::VerifyOptions options;
    app.add_option("--stage", only, "Check only stage N")->check(CLI::Range(1, game::GameManager::MAX_STAGE));
    app.add_option("--assets", assets, "Asset folder (default: the game's own)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--solution", solutionFile,
                   "Replay this solution instead of the stored one (with --stage)")
        ->check(CLI::ExistingFile);
    app.add_option("--horizon", options.horizon,
                   "Latest second tap of the search for cheap wins, seconds after the first (default 3)")
        ->check(CLI::Range(0.05, 30.0));
    app.add_flag("--no-shutdown-search", options.skipShutdownSearch,
                 "Leave out the search for a win without the shutdown button");
    app.add_flag("--json", json, "Print the report as JSON");
    app.add_flag("--quiet", quiet, "Keep the game's log quiet");
    CLI11_PARSE(app, argc, argv);

    options.assets = assets;
    if (!solutionFile.empty()) {
        if (only == 0) {
            std::cerr << "--solution needs --stage N\n";
            return 2;
        }
        std::ifstream in(solutionFile);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        options.solution = stagelab::ParseSchedule(text.str(), error);
        if (!options.solution) {
            std::cerr << solutionFile << ": " << error << "\n";
            return 2;
        }
    }
    if (quiet || json)
        zv::Log::SetConsoleLevel(zv::LogLevel::ERROR);

    std::vector<int> stages;
    int first = only ? only : 1;
    int last = only ? only : game::GameManager::MAX_STAGE;
    for (int n = first; n <= last; ++n)
        stages.push_back(n);
    std::vector<stagelab::StageReport> reports = stagelab::VerifyStages(stages, options);
    if (!only)
        stagelab::CheckDistinct(reports, assets);
    bool ok = true;
    for (auto& r : reports)
        ok = ok && r.ok;
    if (json) {
        std::cout << stagelab::ReportJson(reports) << "\n";
    } else {
        for (auto& r : reports)
            std::cout << r.Line() << "\n";
        int failed = 0;
        for (auto& r : reports)
            failed += r.ok ? 0 : 1;
        std::cout << (ok ? "all stages pass" : std::to_string(failed) + " stage(s) fail") << "\n";
    }
    return ok ? 0 : 1;
}
