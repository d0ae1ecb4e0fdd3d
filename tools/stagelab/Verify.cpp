// SPDX-License-Identifier: MIT
#include "tools/stagelab/Verify.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "tools/stagelab/Fork.h"

namespace stagelab {

namespace {

std::string AssetsFolder(const std::string& assets) {
    return assets.empty() ? zv::Paths::AssetsFolder() : assets;
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

std::string ReadStageFile(const std::string& assets, int stage, std::string& error) {
    std::string path = AssetsFolder(assets) + "/Data/Map/default/" + std::to_string(stage) + ".txt";
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return "";
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ObjectListKey(const std::string& stageText) {
    nlohmann::json doc = nlohmann::json::parse(stageText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objs") || !doc["objs"].is_array() ||
        !doc.contains("ds") || !doc["ds"].is_string())
        return "";
    std::map<long long, std::string> dict;
    std::stringstream ds(doc["ds"].get<std::string>());
    std::string entry;
    while (std::getline(ds, entry, '|')) {
        size_t semi = entry.find(';');
        if (semi == std::string::npos)
            return "";
        std::string path = entry.substr(semi + 1);
        path.erase(0, path.find_first_not_of(" \t\r\n"));
        path.erase(path.find_last_not_of(" \t\r\n") + 1);
        try {
            dict[std::stoll(entry.substr(0, semi))] = path;
        } catch (...) {
            return "";
        }
    }
    std::vector<std::string> objects;
    for (const auto& o : doc["objs"]) {
        if (!o.is_object() || !o.contains("k") || !o["k"].is_number_integer())
            return "";
        std::string item = dict[o["k"].get<long long>()];
        // Each stage has its own stage template (time limit, skins): the
        // list compared is what lies on the course.
        if (item.rfind("Prefabs/Stage/Stage", 0) == 0 &&
            item.find_first_not_of("0123456789", 19) == std::string::npos)
            continue;
        for (const char* v : {"p", "s", "r"}) {
            for (const char* axis : {"x", "y", "z"}) {
                double value = 0.0;
                if (o.contains(v) && o[v].is_object() && o[v].contains(axis) && o[v][axis].is_number())
                    value = o[v][axis].get<double>();
                item += " " + Fixed(value, 0);
            }
        }
        objects.push_back(item);
    }
    std::sort(objects.begin(), objects.end());
    std::string key;
    for (auto& o : objects)
        key += o + "\n";
    return key;
}

std::string StageReport::Line() const {
    std::string line = "stage " + std::to_string(stage) + ": ";
    if (!solution.error.empty() && solution.frames == 0) {
        line += "error";
    } else {
        line += std::string(OutcomeName(solution.outcome)) + ", " + Fixed(solution.timeLeft, 1) +
                " s left, " + std::to_string(solution.coins / 10) + " coins, " +
                std::to_string(solution.frames) + " frames";
    }
    if (!ok) {
        line += " -- FAIL:";
        for (size_t i = 0; i < faults.size(); ++i)
            line += (i ? "; " : " ") + faults[i];
    }
    return line;
}

namespace {

nlohmann::json ReportState(const StageReport& r) {
    return {{"solution", ResultJson(r.solution)},
            {"ok", r.ok},
            {"faults", r.faults},
            {"limit", r.limit},
            {"magnets", r.magnets},
            {"characters", r.characters},
            {"bombs", r.bombs}};
}

StageReport ReportFrom(int stage, const nlohmann::json& j) {
    StageReport r;
    r.stage = stage;
    r.solution = ResultFrom(j.at("solution"));
    r.ok = j.at("ok").get<bool>();
    r.faults = j.at("faults").get<std::vector<std::string>>();
    r.limit = j.at("limit").get<double>();
    r.magnets = j.at("magnets").get<int>();
    r.characters = j.at("characters").get<int>();
    r.bombs = j.at("bombs").get<int>();
    return r;
}

// Plays `schedule` on the stage loaded in `run` in a child process: `run`
// stays as loaded, for the next schedule.
RunResult PlayFrom(StageRun& run, const Schedule& schedule, const RunOptions& options) {
    std::optional<std::string> text = InChild([&] { return ResultJson(run.Run(schedule, options)).dump(); });
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!doc.is_object()) {
        RunResult r;
        r.error = "the process playing the stage ended without a result";
        return r;
    }
    return ResultFrom(doc);
}

// The checks on a loaded stage; each run starts from the loaded state.
void CheckLoaded(StageRun& run, StageReport& rep, const Schedule& solution) {
    int stage = rep.stage;
    auto fault = [&rep](const std::string& why) {
        rep.ok = false;
        rep.faults.push_back(why);
    };
    // The stored solution, through the touch path.
    rep.magnets = run.MagnetCount();
    rep.characters = run.Characters();
    rep.bombs = run.Bombs();
    rep.limit = run.TimeLimit();
    rep.solution = PlayFrom(run, solution, {});
    if (!rep.solution.error.empty())
        fault("solution: " + rep.solution.error);
    else if (rep.solution.outcome != Outcome::Win)
        fault(std::string("the solution ends in ") + OutcomeName(rep.solution.outcome));
    if (rep.solution.offScreen)
        fault("the solution taps an electromagnet off screen");
    if (rep.solution.tapMissed)
        fault("a tap of the solution did not switch its electromagnet");
    if (solution.empty())
        fault("no stored solution");
    // From stage 10 on the countdown is felt: the solution uses 40-80% of it.
    if (stage >= 10 && rep.solution.outcome == Outcome::Win && rep.limit > 0.0) {
        double used = 1.0 - rep.solution.timeLeft / rep.limit;
        if (used < 0.4 || used > 0.8)
            fault("the solution uses " + Fixed(used * 100.0, 0) + "% of the countdown (want 40-80%)");
    }
    // Every stage holds one portal, its gate the puzzle or out of the way.
    if (int portals = run.Portals(); portals != 1)
        fault("the stage has " + std::to_string(portals) + " portals (want one)");
    if (rep.magnets == 0) {
        fault("no electromagnet");
        return;
    }

    RunOptions idle;
    idle.maxSeconds = 120.0;
    RunResult nothing = PlayFrom(run, {}, idle);
    if (nothing.outcome == Outcome::Win)
        fault("doing nothing wins");

    bool bombLost = false;
    // Every electromagnet on from the start and kept on.
    Schedule all;
    for (int i = 0; i < rep.magnets; ++i)
        all.push_back({i, 0.0});
    RunResult allOn = PlayFrom(run, all, {});
    bombLost |= allOn.bombFinished;
    if (stage >= 4 && allOn.outcome == Outcome::Win)
        fault("every electromagnet on from the start wins");
    if (rep.magnets > 1) {
        for (int i = 0; i < rep.magnets; ++i) {
            RunResult alone = PlayFrom(run, {{i, 0.0}}, {});
            bombLost |= alone.bombFinished;
            if (stage >= 4 && alone.outcome == Outcome::Win)
                fault("electromagnet " + std::to_string(i) + " alone from the start wins");
        }
    }
    if (rep.bombs > 0 && !bombLost)
        fault("no simple schedule brings a bomb to the finish");
}

// One stage on a booted engine, which is left booted for the next.
StageReport VerifyBooted(StageRun& booted, int stage, const VerifyOptions& options) {
    StageReport rep;
    rep.stage = stage;
    auto fault = [&rep](const std::string& why) {
        rep.ok = false;
        rep.faults.push_back(why);
    };

    std::string error;
    Schedule solution;
    if (options.solution) {
        solution = *options.solution;
    } else {
        std::string text = ReadStageFile(options.assets, stage, error);
        if (text.empty()) {
            fault(error);
            rep.solution.error = error;
            return rep;
        }
        auto parsed = ParseSchedule(text, error);
        if (!parsed) {
            fault("stored solution: " + error);
        } else {
            solution = *parsed;
        }
    }

    // The stage loads in a child; each check forks from that child in turn.
    std::optional<std::string> text = InChild([&] {
        booted.SetLevel(stage);
        if (!booted.LoadLevel()) {
            rep.ok = false;
            rep.faults.push_back(booted.error());
            rep.solution.error = booted.error();
        } else {
            CheckLoaded(booted, rep, solution);
        }
        return ReportState(rep).dump();
    });
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!doc.is_object()) {
        fault("the process checking the stage ended without a report");
        rep.solution.error = "no report";
        return rep;
    }
    return ReportFrom(stage, doc);
}

StageReport BootFailed(int stage, const std::string& error) {
    StageReport rep;
    rep.stage = stage;
    rep.ok = false;
    rep.faults.push_back(error);
    rep.solution.error = error;
    return rep;
}

}  // namespace

StageReport VerifyStage(int stage, const VerifyOptions& options) {
    return VerifyStages({stage}, options).front();
}

std::vector<StageReport> VerifyStages(const std::vector<int>& stages, const VerifyOptions& options) {
    std::vector<StageReport> reports;
    // One boot for every stage: each stage loads in a process forked from it.
    StageRun booted(options.assets, stages.empty() ? 1 : stages.front());
    bool ok = booted.Boot();
    for (int stage : stages)
        reports.push_back(ok ? VerifyBooted(booted, stage, options) : BootFailed(stage, booted.error()));
    return reports;
}

void CheckDistinct(std::vector<StageReport>& reports, const std::string& assets) {
    std::map<std::string, int> seen;
    for (StageReport& rep : reports) {
        std::string error;
        std::string key = ObjectListKey(ReadStageFile(assets, rep.stage, error));
        if (key.empty())
            continue;
        auto [it, fresh] = seen.emplace(key, rep.stage);
        if (!fresh) {
            rep.ok = false;
            rep.faults.push_back("same object list as stage " + std::to_string(it->second));
        }
    }
}

std::string ReportJson(const std::vector<StageReport>& reports) {
    nlohmann::json out = nlohmann::json::array();
    for (const StageReport& r : reports) {
        out.push_back({{"stage", r.stage},
                       {"outcome", OutcomeName(r.solution.outcome)},
                       {"timeLeft", std::round(r.solution.timeLeft * 10.0) / 10.0},
                       {"limit", r.limit},
                       {"coins", r.solution.coins / 10},
                       {"frames", r.solution.frames},
                       {"seconds", std::round(r.solution.seconds * 100.0) / 100.0},
                       {"taps", r.solution.taps},
                       {"magnets", r.magnets},
                       {"characters", r.characters},
                       {"bombs", r.bombs},
                       {"ok", r.ok},
                       {"faults", r.faults}});
    }
    return out.dump(2);
}

}  // namespace stagelab
