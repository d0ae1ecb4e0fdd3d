// SPDX-License-Identifier: MIT
#include "tools/stagelab/Verify.h"

#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "tools/stagelab/Fork.h"
#include "tools/stagelab/Solve.h"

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

std::optional<std::vector<Placed>> CourseObjects(const std::string& stageText, bool withCoins) {
    nlohmann::json doc = nlohmann::json::parse(stageText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objs") || !doc["objs"].is_array() ||
        !doc.contains("ds") || !doc["ds"].is_string())
        return std::nullopt;
    std::map<long long, std::string> dict;
    std::stringstream ds(doc["ds"].get<std::string>());
    std::string entry;
    while (std::getline(ds, entry, '|')) {
        size_t semi = entry.find(';');
        if (semi == std::string::npos)
            return std::nullopt;
        std::string path = entry.substr(semi + 1);
        path.erase(0, path.find_first_not_of(" \t\r\n"));
        path.erase(path.find_last_not_of(" \t\r\n") + 1);
        try {
            dict[std::stoll(entry.substr(0, semi))] = path;
        } catch (...) {
            return std::nullopt;
        }
    }
    std::vector<Placed> out;
    for (const auto& o : doc["objs"]) {
        if (!o.is_object() || !o.contains("k") || !o["k"].is_number_integer())
            return std::nullopt;
        Placed item;
        item.path = dict[o["k"].get<long long>()];
        // Each stage has its own stage template (time limit, skins): what is
        // compared is what lies on the course.
        if (item.path.rfind("Prefabs/Stage/Stage", 0) == 0 &&
            item.path.find_first_not_of("0123456789", 19) == std::string::npos)
            continue;
        if (!withCoins && item.path == "Prefabs/Coin")
            continue;
        auto read = [&o](const char* v, int axis) {
            const char* names[] = {"x", "y", "z"};
            if (o.contains(v) && o[v].is_object() && o[v].contains(names[axis]) &&
                o[v][names[axis]].is_number())
                return o[v][names[axis]].get<float>() / 1000.0f;
            return 0.0f;
        };
        for (int a = 0; a < 3; ++a) {
            item.p[a] = read("p", a);
            item.s[a] = read("s", a);
        }
        item.ry = read("r", 1);
        out.push_back(item);
    }
    return out;
}

bool SameLayout(const std::vector<Placed>& a, const std::vector<Placed>& b, bool mirrored, float tolerance) {
    if (a.size() != b.size())
        return false;
    size_t n = a.size();
    auto close = [&](const Placed& x, const Placed& y) {
        if (x.path != y.path)
            return false;
        glm::vec3 px(x.p[0], x.p[1], x.p[2]);
        glm::vec3 py(mirrored ? -y.p[0] : y.p[0], y.p[1], y.p[2]);
        if (glm::distance(px, py) > tolerance)
            return false;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(x.s[i] - y.s[i]) > tolerance)
                return false;
        }
        double turn = std::fmod(std::abs(x.ry - (mirrored ? -y.ry : y.ry)), 360.0);
        return std::min(turn, 360.0 - turn) <= 5.0;
    };
    std::vector<std::vector<char>> edge(n, std::vector<char>(n, 0));
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j)
            edge[i][j] = close(a[i], b[j]) ? 1 : 0;
    }
    // Each object of one matched to its own of the other (augmenting paths).
    std::vector<int> owner(n, -1);
    std::vector<char> seen;
    std::function<bool(size_t)> place = [&](size_t i) {
        for (size_t j = 0; j < n; ++j) {
            if (!edge[i][j] || seen[j])
                continue;
            seen[j] = 1;
            if (owner[j] < 0 || place(static_cast<size_t>(owner[j]))) {
                owner[j] = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    for (size_t i = 0; i < n; ++i) {
        seen.assign(n, 0);
        if (!place(i))
            return false;
    }
    return true;
}

bool SameSolution(const Schedule& a, const Schedule& b, double tolerance) {
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].magnet != b[i].magnet || std::abs(a[i].wait - b[i].wait) > tolerance + 1e-9)
            return false;
    }
    return true;
}

const std::vector<std::pair<int, int>>& KnownRepeats() {
    // Stages still one puzzle with an earlier one, each to be replaced by a
    // stage of its own. Nothing else is let through.
    static const std::vector<std::pair<int, int>> known = {};
    return known;
}

const std::vector<std::pair<int, std::string>>& KnownFaults() {
    // Stages that still fail a check, each to be rebuilt until it passes:
    // "bomb", its bomb never decides a schedule; "shutdown", it is won
    // without the shutdown button in at most one tap more. Listed faults are
    // reported as notes; any other fault fails the stage.
    static const std::vector<std::pair<int, std::string>> known = {};
    return known;
}

std::string StageReport::Line() const {
    std::string line = "stage " + std::to_string(stage) + ": ";
    if (!solution.error.empty() && solution.frames == 0) {
        line += "error";
    } else {
        line += std::string(OutcomeName(solution.outcome)) + " in " + std::to_string(storedTaps) + " taps, " +
                Fixed(solution.timeLeft, 1) + " s left, " + std::to_string(solution.coins / 10) + " coins; " +
                std::to_string(tried) + " schedules tried, ";
        line += cheapest ? "the fewest taps among their wins " + std::to_string(cheapest) : "none won";
        if (!bombWhy.empty())
            line += "; the bomb matters: " + bombWhy;
        if (!shutdown.empty())
            line += "; without the shutdown button " + shutdown;
    }
    for (const std::string& note : notes)
        line += "; " + note;
    if (!ok) {
        line += " -- FAIL:";
        for (size_t i = 0; i < faults.size(); ++i)
            line += (i ? "; " : " ") + faults[i];
    }
    return line;
}

namespace {

// The search for cheap wins taps on this grid.
constexpr double GRID = 0.05;
constexpr int PROBE_STEPS = 16;
constexpr int PROBES = 1 << 14;
// Most children one process keeps at once (leaves waiting for a core hold
// their parent's memory as it was when they were forked).
constexpr int LIVE = 24;
// Stages checked at once.
constexpr int STAGES_AT_ONCE = 4;
// Grid steps of a walk played in one process.
constexpr int WALK_STEPS = 30;

// The shapes of schedule played.
enum Kind : int {
    SOLUTION,    // the stored solution
    NOTHING,     // no tap
    ALL_ON,      // every electromagnet on from the start
    ALONE,       // electromagnet a on from the start
    LATE,        // electromagnet b on from k grid steps
    SHUT_ALONE,  // the shutdown button alone
    PAIR,        // a at the start, b after k steps
    PULSE,       // a at the start, a again after k steps
    PULSE_SHUT,  // a at the start, the shutdown after k steps
    ALL_OFF,     // every one on, every one off after k steps
    ALL_SHUT,    // every one on, the shutdown after k steps
    VARIANT,     // the stored solution without step a (b = -2) or with step a on electromagnet b
};

const char* KindName(int kind) {
    static const char* names[] = {"the stored solution",
                                  "no tap",
                                  "every electromagnet on",
                                  "one electromagnet from the start",
                                  "one electromagnet held from a later moment",
                                  "the shutdown alone",
                                  "one electromagnet and then another",
                                  "a pulse",
                                  "one electromagnet and then the shutdown",
                                  "every one on, then every one off",
                                  "every one on, then the shutdown",
                                  "the stored solution changed in one step"};
    return kind >= 0 && kind <= VARIANT ? names[kind] : "?";
}

// One schedule played and what came of it, written by the process that
// played it into memory the stage's process reads.
struct Probe {
    int kind = 0;
    int variant = 0;  // 0: the stage as it is, 1: its bombs taken away
    int a = 0, b = 0, k = 0;
    int outcome = 0;
    bool bomb = false;
    bool missed = false;
    bool offScreen = false;
    bool failed = false;
    int taps = 0;
    double start = 0.0;  // LATE: when the first tap comes
    double seconds = 0.0;
    int steps = 0;
    int magnet[PROBE_STEPS] = {};
    double wait[PROBE_STEPS] = {};
};

struct Board {
    int next;
    int overflow;
    int lost;             // a process could not put its saved state back
    int crashed;          // a process was ended by a signal
    char solution[4096];  // the stored solution's RunResult, as JSON
    char shutdown[4096];  // the search without the shutdown button, as JSON
    Probe probes[PROBES];
};

double StoredWait(int steps) {
    return std::round(steps * GRID * 100.0) / 100.0;
}

void AddStep(Probe& p, int magnet, double wait) {
    if (p.steps >= PROBE_STEPS)
        return;
    p.magnet[p.steps] = magnet;
    p.wait[p.steps] = wait;
    ++p.steps;
}

Schedule StepsOf(const Probe& p) {
    Schedule s;
    for (int i = 0; i < p.steps; ++i)
        s.push_back({p.magnet[i], p.wait[i]});
    return s;
}

std::string Describe(const Probe& p) {
    std::string s = ScheduleJson(StepsOf(p));
    if (p.kind == LATE)
        s = "the first tap at " + Fixed(p.start, 2) + " s, " + s;
    return s;
}

void Record(Board* board, const Probe& p) {
    int i = __atomic_fetch_add(&board->next, 1, __ATOMIC_SEQ_CST);
    if (i >= PROBES) {
        __atomic_store_n(&board->overflow, 1, __ATOMIC_SEQ_CST);
        return;
    }
    board->probes[i] = p;
}

void Store(char* into, size_t size, const std::string& text) {
    if (text.size() + 1 > size)
        return;
    std::copy(text.begin(), text.end(), into);
    into[text.size()] = '\0';
}

// Taps `action` now the way a player does; false when it changed nothing.
bool TapNow(StageRun& run, int action, bool& offScreen) {
    if (action == Step::SHUTDOWN) {
        int before = run.ShutdownsLeft();
        return run.TapShutdown() && run.ShutdownsLeft() != before;
    }
    if (!run.OnScreen(action)) {
        offScreen = true;
        return false;
    }
    bool before = run.MagnetOn(action);
    run.Tap(action);
    return run.MagnetOn(action) != before || run.Decided();
}

void Finalize(Probe& p, const RunResult& r, double lastTap) {
    p.outcome = static_cast<int>(r.outcome);
    p.bomb = r.bombFinished;
    p.seconds = r.seconds;
    p.failed = p.failed || !r.error.empty();
    // The last tap's seconds run until the outcome, as a stored solution's do.
    if (p.steps > 0)
        p.wait[p.steps - 1] = std::ceil((r.seconds - lastTap) * 10.0 + 2.0) / 10.0;
}

// Forks jobs, keeping at most LIVE children of this process at once; while
// it waits for one to end it gives up its core, if it holds one.
struct Spawner {
    bool holding = false;
    int live = 0;
    // Set when a child (or, in a reaper, a descendant) was ended by a signal:
    // the schedules it had left to play were never recorded.
    int* crashed = nullptr;
    pid_t Reap(int options) {
        int status = 0;
        pid_t done = waitpid(-1, &status, options);
        if (done > 0 && WIFSIGNALED(status) && crashed)
            __atomic_store_n(crashed, 1, __ATOMIC_SEQ_CST);
        return done;
    }
    void Spawn(const std::function<void()>& job) {
        while (live >= LIVE) {
            if (holding)
                Cores::Release();
            pid_t done = Reap(0);
            if (holding)
                Cores::Acquire();
            if (done < 0 && errno != EINTR) {
                live = 0;
                break;
            }
            if (done > 0)
                --live;
        }
        PrepareFork();
        pid_t pid = fork();
        if (pid == 0) {
            job();
            _exit(0);
        }
        if (pid > 0)
            ++live;
    }
    // Waits for every child (and, in a reaper, every descendant).
    void WaitAll() {
        if (holding)
            Cores::Release();
        holding = false;
        while (Reap(0) > 0 || errno == EINTR) {
        }
        live = 0;
    }
};

// Taps `actions` one after another, plays on to the outcome and records
// what came of it.
void PlayLeaf(StageRun& run, Board* board, Probe p, const std::vector<int>& actions) {
    double last = run.Seconds();
    for (int a : actions) {
        if (run.Decided())
            break;
        if (!TapNow(run, a, p.offScreen))
            p.missed = true;
        AddStep(p, a, 0.0);
        ++p.taps;
        last = run.Seconds();
    }
    RunResult r = run.Run({}, {});
    Finalize(p, r, last);
    Record(board, p);
}

// In a forked process: PlayLeaf, holding a core.
[[noreturn]] void Leaf(StageRun& run, Board* board, const Probe& p, const std::vector<int>& actions) {
    Cores::Acquire();
    PlayLeaf(run, board, p, actions);
    Cores::Release();
    _exit(0);
}

// Plays a whole schedule through the solution player and records it.
void PlayReplay(StageRun& run, Board* board, Probe p, const Schedule& s, bool keep) {
    RunResult r = run.Run(s, {});
    p.outcome = static_cast<int>(r.outcome);
    p.bomb = r.bombFinished;
    p.seconds = r.seconds;
    p.taps = r.taps;
    p.missed = r.tapMissed;
    p.offScreen = r.offScreen;
    p.failed = !r.error.empty();
    for (const Step& step : s)
        AddStep(p, step.magnet, step.wait);
    if (keep)
        Store(board->solution, sizeof board->solution, ResultJson(r).dump());
    Record(board, p);
}

// Puts the saved state back after a play; when that cannot be done the
// process's memory is no longer the state, so it says so and stops.
void PutBack(SavedMemory& saved, Board* board) {
    if (saved.Restore())
        return;
    __atomic_store_n(&board->lost, 1, __ATOMIC_SEQ_CST);
    Cores::Release();
    _exit(1);
}

// In a forked process: plays each of `jobs` from the state this process
// starts in, putting that state back in memory between them (or, where the
// kernel cannot, in a process forked for each).
[[noreturn]] void Batch(Board* board, const std::vector<std::function<void()>>& jobs) {
    Cores::Acquire();
    SavedMemory saved;
    bool inProcess = saved.Save();
    Spawner spawner;
    spawner.crashed = &board->crashed;
    spawner.holding = true;
    for (const auto& job : jobs) {
        if (inProcess) {
            job();
            PutBack(saved, board);
        } else {
            spawner.Spawn([&] {
                Cores::Acquire();
                job();
                Cores::Release();
                _exit(0);
            });
        }
    }
    spawner.WaitAll();
    _exit(0);
}

struct Branch {
    int kind;
    int b;
    std::vector<int> actions;
};

// In a forked process: taps `first` at the start (none: waits from the
// start), then at each grid step from `from` to `to` after the last of them
// forks one process per branch, which makes the branch's taps there and
// plays on. The play before the branch is played once for all of them.
[[noreturn]] void Walk(StageRun& run, Board* board, Probe base, const std::vector<int>& first, int from,
                       int to, const std::vector<Branch>& branches) {
    Cores::Acquire();
    // Its branches play from here: in this process, the state put back in
    // memory after each, or (where the kernel cannot) in forked processes.
    FreshMappings();
    SavedMemory saved;
    bool inProcess = true;
    Spawner spawner;
    spawner.crashed = &board->crashed;
    spawner.holding = true;
    for (int a : first) {
        if (!TapNow(run, a, base.offScreen))
            base.missed = true;
        AddStep(base, a, 0.0);
        ++base.taps;
    }
    double tapped = first.empty() ? 0.0 : run.Seconds();
    for (int k = from; k <= to && !base.missed && !base.offScreen; ++k) {
        double end = tapped + StoredWait(k) - 1e-9;
        while (run.Seconds() < end && !run.Decided())
            run.Frame();
        if (run.Decided())
            break;
        if (inProcess)
            inProcess = saved.saved() ? saved.Update() : saved.Save();
        for (const Branch& branch : branches) {
            Probe p = base;
            p.kind = branch.kind;
            p.b = branch.b;
            p.k = k;
            if (first.empty())
                p.start = k * GRID;
            else
                p.wait[p.steps - 1] = StoredWait(k);
            if (inProcess) {
                PlayLeaf(run, board, p, branch.actions);
                PutBack(saved, board);
            } else {
                spawner.Spawn([&] { Leaf(run, board, p, branch.actions); });
            }
        }
    }
    spawner.WaitAll();
    _exit(0);
}

struct Plan {
    int stage = 0;
    int magnets = 0;
    int stored = 0;    // taps of the stored solution
    bool all = false;  // every shape, whatever its taps (a stage with a bomb)
    int steps = 0;     // grid steps searched after the first tap
    Schedule solution;
    bool Need(int taps) const { return all || taps < stored; }
};

// Forks every schedule of the plan from the state `run` stands in now.
void Launch(StageRun& run, Board* board, const Plan& plan, int variant, Spawner& spawner) {
    Probe base;
    base.variant = variant;
    int m = plan.magnets;
    std::vector<int> every;
    for (int i = 0; i < m; ++i)
        every.push_back(i);
    // The schedules played from the loaded stage itself, in one process.
    std::vector<std::function<void()>> singles;
    auto leaf = [&](int kind, int a, const std::vector<int>& actions) {
        Probe p = base;
        p.kind = kind;
        p.a = a;
        singles.push_back([&run, board, p, actions] { PlayLeaf(run, board, p, actions); });
    };
    // A walk of the grid, in parts of WALK_STEPS steps played at once.
    auto walk = [&](int a, const std::vector<int>& first, const std::vector<Branch>& branches) {
        Probe p = base;
        p.a = a;
        for (int from = 1; from <= plan.steps; from += WALK_STEPS) {
            int to = std::min(plan.steps, from + WALK_STEPS - 1);
            spawner.Spawn([&] { Walk(run, board, p, first, from, to, branches); });
        }
    };
    if (variant == 0) {
        Probe p = base;
        p.kind = SOLUTION;
        const Schedule& s = plan.solution;
        singles.push_back([&run, board, p, s] { PlayReplay(run, board, p, s, true); });
    }
    leaf(NOTHING, 0, {});
    leaf(ALL_ON, 0, every);
    for (int i = 0; i < m && m > 1; ++i)
        leaf(ALONE, i, {i});
    if (plan.Need(1)) {
        std::vector<Branch> late;
        for (int i = 0; i < m; ++i)
            late.push_back({LATE, i, {i}});
        walk(-1, {}, late);
        leaf(SHUT_ALONE, 0, {Step::SHUTDOWN});
    }
    if (plan.Need(2)) {
        for (int a = 0; a < m; ++a) {
            std::vector<Branch> next;
            for (int b = 0; b < m; ++b)
                next.push_back({b == a ? PULSE : PAIR, b, {b}});
            next.push_back({PULSE_SHUT, Step::SHUTDOWN, {Step::SHUTDOWN}});
            walk(a, {a}, next);
        }
    }
    if (m > 1 && (plan.Need(2 * m) || plan.Need(m + 1))) {
        std::vector<Branch> off;
        if (plan.Need(2 * m))
            off.push_back({ALL_OFF, 0, every});
        if (plan.Need(m + 1))
            off.push_back({ALL_SHUT, Step::SHUTDOWN, {Step::SHUTDOWN}});
        walk(-1, every, off);
    }
    if (plan.all) {
        // The stored solution with one step left out or moved to another
        // electromagnet: where a bomb shapes the solution, some of these win
        // without it.
        const Schedule& s = plan.solution;
        for (size_t i = 0; i < s.size(); ++i) {
            for (int b = -2; b < m; ++b) {
                if (b == s[i].magnet || (b == -2 && s.size() < 2))
                    continue;
                Schedule v = s;
                if (b == -2) {
                    if (i > 0)
                        v[i - 1].wait += v[i].wait;
                    v.erase(v.begin() + static_cast<long>(i));
                } else {
                    v[i].magnet = b;
                }
                Probe p = base;
                p.kind = VARIANT;
                p.a = static_cast<int>(i);
                p.b = b;
                singles.push_back([&run, board, p, v] { PlayReplay(run, board, p, v, false); });
            }
        }
    }
    spawner.Spawn([&] { Batch(board, singles); });
}

nlohmann::json ReportState(const StageReport& r) {
    return {{"solution", ResultJson(r.solution)},
            {"ok", r.ok},
            {"faults", r.faults},
            {"limit", r.limit},
            {"magnets", r.magnets},
            {"characters", r.characters},
            {"bombs", r.bombs},
            {"storedTaps", r.storedTaps},
            {"fewest", r.fewest},
            {"tried", r.tried},
            {"cheapest", r.cheapest},
            {"bombWhy", r.bombWhy},
            {"shutdown", r.shutdown},
            {"notes", r.notes}};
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
    r.storedTaps = j.at("storedTaps").get<int>();
    r.fewest = j.at("fewest").get<int>();
    r.tried = j.at("tried").get<int>();
    r.cheapest = j.at("cheapest").get<int>();
    r.bombWhy = j.at("bombWhy").get<std::string>();
    r.shutdown = j.at("shutdown").get<std::string>();
    // The known faults noted in the stage's own process.
    if (j.contains("notes"))
        r.notes = j.at("notes").get<std::vector<std::string>>();
    return r;
}

bool UsesShutdown(const Schedule& s) {
    return std::any_of(s.begin(), s.end(), [](const Step& step) { return step.magnet == Step::SHUTDOWN; });
}

// The button by hand: a player without it switches the pulls off one after
// another (two frames apart at the quickest), and a push stays on either
// way. Plays the stored solution with each press of the button replaced by
// taps on the pulls that are on at that moment, in every order, the press
// moved on the grid up to HAND_SHIFT either way (the later taps moving with
// it) and each tap up to HAND_GAP after the one before (the next step keeps
// its time); a press with no pull on is left out. Presses are replaced one
// at a time, the later ones still by the button; only the ways that still
// win, the HAND_KEEP nearest the stored times, go on to the next press. A
// replacement that costs `budget` taps or more is not played.
constexpr int HAND_SHIFT = 10;  // grid steps
constexpr int HAND_GAP = 5;     // grid steps
constexpr size_t HAND_KEEP = 4;
constexpr size_t HAND_LIVE = 16;

struct HandResult {
    int taps = 0;                 // taps of the solution with every press by hand
    int tried = 0;                // schedules played
    int wins = 0;                 // of them, wins with every press by hand
    std::optional<Schedule> win;  // the one nearest the stored times
};

HandResult ShutdownByHand(StageRun& run, const Schedule& solution, int budget) {
    HandResult out;
    int m = run.MagnetCount();
    // Which electromagnets the button switches off: every one on, then the button.
    std::optional<std::string> pulls = InChild([&run, m] {
        std::string is(static_cast<size_t>(m), '0');
        std::vector<bool> on(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) {
            run.Tap(i);
            on[static_cast<size_t>(i)] = run.MagnetOn(i);
        }
        run.TapShutdown();
        for (int i = 0; i < m; ++i)
            is[static_cast<size_t>(i)] = on[static_cast<size_t>(i)] && !run.MagnetOn(i) ? '1' : '0';
        return is;
    });
    if (!pulls || static_cast<int>(pulls->size()) != m)
        return out;
    // The pulls on at each press, in list order.
    std::vector<std::vector<int>> atPress;
    std::vector<bool> on(static_cast<size_t>(m));
    out.taps = static_cast<int>(solution.size());
    for (const Step& step : solution) {
        if (step.magnet == Step::SHUTDOWN) {
            std::vector<int> list;
            for (int i = 0; i < m; ++i) {
                if (on[static_cast<size_t>(i)] && (*pulls)[static_cast<size_t>(i)] == '1') {
                    list.push_back(i);
                    on[static_cast<size_t>(i)] = false;
                }
            }
            out.taps += static_cast<int>(list.size()) - 1;
            atPress.push_back(list);
        } else if (step.magnet >= 0 && step.magnet < m) {
            on[static_cast<size_t>(step.magnet)] = !on[static_cast<size_t>(step.magnet)];
        }
    }
    if (atPress.empty() || out.taps >= budget)
        return out;

    auto rounded = [](double v) { return std::round(v * 100.0) / 100.0; };
    // Way through the presses: the schedule and how far it lies from the stored times.
    using Way = std::pair<Schedule, int>;
    std::vector<Way> ways = {{solution, 0}};
    for (size_t press = 0; press < atPress.size() && !ways.empty(); ++press) {
        const std::vector<int>& list = atPress[press];
        bool last = press + 1 == atPress.size();
        std::vector<Way> next;
        for (const Way& way : ways) {
            const Schedule& base = way.first;
            size_t at = 0;  // the first press of the button left in `base`
            while (at < base.size() && base[at].magnet != Step::SHUTDOWN)
                ++at;
            if (at == base.size())
                continue;
            std::vector<int> order = list;
            std::sort(order.begin(), order.end());
            std::vector<Way> variants;
            do {
                int gaps = std::max(0, static_cast<int>(order.size()) - 1);
                int gapWays = 1;
                for (int g = 0; g < gaps; ++g)
                    gapWays *= HAND_GAP + 1;
                for (int d = -HAND_SHIFT; d <= HAND_SHIFT; ++d) {
                    if (at == 0 && d != 0)
                        continue;
                    if (at > 0 && base[at - 1].wait + d * GRID < -1e-9)
                        continue;
                    for (int code = 0; code < gapWays; ++code) {
                        Schedule v(base.begin(), base.begin() + static_cast<long>(at));
                        if (at > 0)
                            v.back().wait = rounded(std::max(0.0, v.back().wait + d * GRID));
                        double after = base[at].wait;
                        int c = code, spent = 0;
                        for (size_t t = 0; t < order.size(); ++t) {
                            int g = t + 1 < order.size() ? c % (HAND_GAP + 1) : 0;
                            c /= HAND_GAP + 1;
                            spent += g;
                            v.push_back({order[t], rounded(g * GRID)});
                        }
                        if (order.empty()) {
                            if (!v.empty())
                                v.back().wait = rounded(v.back().wait + after);
                        } else {
                            v.back().wait = rounded(std::max(0.0, after - spent * GRID));
                        }
                        v.insert(v.end(), base.begin() + static_cast<long>(at) + 1, base.end());
                        variants.push_back({v, way.second + std::abs(d) + spent});
                    }
                }
            } while (std::next_permutation(order.begin(), order.end()));
            // Played at once, a few at a time each on a core.
            std::vector<char> won(variants.size(), 0);
            std::vector<std::pair<size_t, Child>> live;
            auto finishOldest = [&] {
                std::optional<std::string> answer = FinishChild(live.front().second);
                won[live.front().first] = answer && *answer == "win";
                live.erase(live.begin());
            };
            for (size_t i = 0; i < variants.size(); ++i) {
                if (live.size() >= HAND_LIVE)
                    finishOldest();
                const Schedule& v = variants[i].first;
                std::optional<Child> child = StartChild([&run, &v] {
                    Cores::Acquire();
                    RunResult r = run.Run(v);
                    Cores::Release();
                    bool clean = r.outcome == Outcome::Win && !r.tapMissed && !r.offScreen && r.error.empty();
                    return std::string(clean ? "win" : "no");
                });
                if (child)
                    live.push_back({i, *child});
            }
            while (!live.empty())
                finishOldest();
            out.tried += static_cast<int>(variants.size());
            for (size_t i = 0; i < variants.size(); ++i) {
                if (won[i])
                    next.push_back(variants[i]);
            }
        }
        std::stable_sort(next.begin(), next.end(),
                         [](const Way& a, const Way& b) { return a.second < b.second; });
        if (last) {
            out.wins = static_cast<int>(next.size());
            if (!next.empty())
                out.win = next.front().first;
        } else if (next.size() > HAND_KEEP) {
            next.resize(HAND_KEEP);
        }
        ways = std::move(next);
    }
    return out;
}

// The checks on a stage loaded in `run`, in the stage's own process, which
// reaps every process its schedules play in.
void CheckLoaded(StageRun& run, StageReport& rep, const Schedule& solution, const VerifyOptions& options) {
    int stage = rep.stage;
    auto fault = [&rep](const std::string& why) {
        rep.ok = false;
        rep.faults.push_back(why);
    };
    rep.magnets = run.MagnetCount();
    rep.characters = run.Characters();
    rep.bombs = run.Bombs();
    rep.limit = run.TimeLimit();
    rep.storedTaps = static_cast<int>(solution.size());
    // A fault on the list of those still to be mended is a note.
    auto known = [&rep, &fault](const std::string& check, const std::string& why) {
        const auto& list = KnownFaults();
        if (std::find(list.begin(), list.end(), std::make_pair(rep.stage, check)) != list.end())
            rep.notes.push_back("a known fault, to be mended: " + why);
        else
            fault(why);
    };
    if (solution.empty())
        fault("no stored solution");
    if (int portals = run.Portals(); portals != 1)
        fault("the stage has " + std::to_string(portals) + " portals (want one)");
    if (rep.magnets == 0) {
        fault("no electromagnet");
        return;
    }

    void* shared = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        fault("no memory for the search for cheap wins");
        return;
    }
    Board* board = static_cast<Board*>(shared);
    board->next = 0;
    board->overflow = 0;
    board->lost = 0;
    board->crashed = 0;
    board->solution[0] = '\0';
    board->shutdown[0] = '\0';

    Plan plan;
    plan.stage = stage;
    plan.magnets = rep.magnets;
    plan.stored = rep.storedTaps;
    plan.all = rep.bombs > 0;
    plan.steps = static_cast<int>(std::lround(options.horizon / GRID));
    plan.solution = solution;

    Spawner spawner;
    spawner.crashed = &board->crashed;
    Launch(run, board, plan, 0, spawner);
    if (rep.bombs > 0) {
        spawner.Spawn([&] {
            run.RemoveBombs();
            Spawner inner;
            inner.crashed = &board->crashed;
            Launch(run, board, plan, 1, inner);
            inner.WaitAll();
        });
    }
    bool shutdownSearch = UsesShutdown(solution) && !options.skipShutdownSearch;
    if (shutdownSearch) {
        spawner.Spawn([&] {
            Cores::Acquire();
            SolveOptions so;
            so.shutdown = false;
            so.maxTaps = rep.storedTaps + 1;
            so.refine = 0;
            so.workers = std::max(1, Cores::Count() / 3);
            SolveResult found = SolveLoaded(run, so);
            nlohmann::json j = {{"found", found.found},
                                {"schedule", ScheduleJson(found.schedule)},
                                {"taps", static_cast<int>(found.schedule.size())},
                                {"error", found.error}};
            Store(board->shutdown, sizeof board->shutdown, j.dump());
            Cores::Release();
        });
    }
    // The button's pulls switched off by hand, near the stored times.
    std::optional<Child> byHand;
    if (UsesShutdown(solution)) {
        byHand = StartChild([&run, &solution, &rep] {
            HandResult h = ShutdownByHand(run, solution, rep.storedTaps + 2);
            return nlohmann::json({{"taps", h.taps},
                                   {"tried", h.tried},
                                   {"wins", h.wins},
                                   {"win", h.win ? ScheduleJson(*h.win) : ""}})
                .dump();
        });
    }
    spawner.WaitAll();

    int count = std::min(board->next, PROBES);
    std::vector<Probe> probes(board->probes, board->probes + count);
    // The processes record in the order they happen to end: read them in the
    // plan's order, so that the schedule a report names (the bomb's, the
    // cheapest win's) is the same on every run.
    std::sort(probes.begin(), probes.end(), [](const Probe& x, const Probe& y) {
        return std::tie(x.variant, x.kind, x.a, x.b, x.k) < std::tie(y.variant, y.kind, y.a, y.b, y.k);
    });
    if (board->overflow)
        fault("the search for cheap wins ran out of room for its schedules");
    if (board->lost)
        fault("a process of the search for cheap wins could not put its saved state back");
    if (board->crashed)
        fault("a process of the search for cheap wins ended abnormally");

    // The stored solution, through the touch path.
    nlohmann::json played = nlohmann::json::parse(std::string(board->solution), nullptr, false);
    if (played.is_object()) {
        rep.solution = ResultFrom(played);
    } else {
        rep.solution.error = "the process playing the solution ended without a result";
    }
    if (!rep.solution.error.empty())
        fault("solution: " + rep.solution.error);
    else if (rep.solution.outcome != Outcome::Win)
        fault(std::string("the solution ends in ") + OutcomeName(rep.solution.outcome));
    if (rep.solution.offScreen)
        fault("the solution taps an electromagnet off screen");
    if (rep.solution.tapMissed)
        fault("a tap of the solution did not switch its electromagnet");
    // From stage 10 on the countdown is felt: the solution uses 40-80% of it.
    if (stage >= 10 && rep.solution.outcome == Outcome::Win && rep.limit > 0.0) {
        double used = 1.0 - rep.solution.timeLeft / rep.limit;
        if (used < 0.4 || used > 0.8)
            fault("the solution uses " + Fixed(used * 100.0, 0) + "% of the countdown (want 40-80%)");
    }

    auto won = [](const Probe& p) {
        return p.outcome == static_cast<int>(Outcome::Win) && !p.missed && !p.offScreen && !p.failed;
    };
    bool bombLost = false;
    const Probe* cheapest = nullptr;
    std::map<std::tuple<int, int, int, int>, const Probe*> asIs;
    for (const Probe& p : probes) {
        if (p.variant != 0 || p.kind == SOLUTION)
            continue;
        ++rep.tried;
        bombLost |= p.bomb;
        asIs[{p.kind, p.a, p.b, p.k}] = &p;
        if (p.kind == NOTHING && won(p))
            fault("doing nothing wins");
        if (stage >= 4 && p.kind == ALL_ON && won(p))
            fault("every electromagnet on from the start wins");
        if (stage >= 4 && p.kind == ALONE && won(p))
            fault("electromagnet " + std::to_string(p.a) + " alone from the start wins");
        if (won(p) && (!cheapest || p.taps < cheapest->taps ||
                       (p.taps == cheapest->taps && p.seconds < cheapest->seconds)))
            cheapest = &p;
    }
    if (rep.bombs > 0 && !bombLost)
        fault("no simple schedule brings a bomb to the finish");
    if (cheapest) {
        rep.cheapest = cheapest->taps;
        if (cheapest->taps < rep.storedTaps)
            fault("won in " + std::to_string(cheapest->taps) + " taps, fewer than the stored solution's " +
                  std::to_string(rep.storedTaps) + ", by " + KindName(cheapest->kind) + ": " +
                  Describe(*cheapest));
    }

    // A bomb shapes the solution: some schedule wins without it and not with it.
    if (rep.bombs > 0) {
        int wonWithout = 0;
        for (const Probe& p : probes) {
            if (p.variant != 1 || !won(p))
                continue;
            ++wonWithout;
            auto same = asIs.find({p.kind, p.a, p.b, p.k});
            if (same != asIs.end() && !won(*same->second) && rep.bombWhy.empty())
                rep.bombWhy = Describe(*same->second) + " wins without it, " +
                              OutcomeName(static_cast<Outcome>(same->second->outcome)) +
                              (same->second->bomb ? " by the bomb" : "") + " with it";
        }
        if (rep.bombWhy.empty())
            known("bomb", "the bomb does not matter: each of the " + std::to_string(wonWithout) +
                              " schedules that win with it taken away also wins with it");
    }

    if (shutdownSearch) {
        nlohmann::json j = nlohmann::json::parse(std::string(board->shutdown), nullptr, false);
        if (!j.is_object()) {
            fault("the search without the shutdown button ended without a result");
        } else if (j["found"].get<bool>()) {
            int taps = j["taps"].get<int>();
            rep.shutdown = "won in " + std::to_string(taps) + " taps: " + j["schedule"].get<std::string>();
            if (taps < rep.storedTaps + 2)
                known("shutdown", "without the shutdown button it is won in " + std::to_string(taps) +
                                      " taps: " + j["schedule"].get<std::string>() +
                                      " (want lost, or at least " + std::to_string(rep.storedTaps + 2) + ")");
        } else {
            rep.shutdown = "not won in up to " + std::to_string(rep.storedTaps + 1) + " taps";
        }
    }
    if (byHand) {
        std::optional<std::string> text = FinishChild(*byHand);
        nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!j.is_object()) {
            fault("the play of the button by hand ended without a result");
        } else {
            int taps = j["taps"].get<int>();
            std::string win = j["win"].get<std::string>();
            std::string part;
            if (!win.empty()) {
                part = std::string(rep.shutdown.empty() ? "" : "but ") +
                       "won by hand at the button's moment in " + std::to_string(taps) + " taps (" +
                       std::to_string(j["wins"].get<int>()) + " of " + std::to_string(j["tried"].get<int>()) +
                       " tried): " + win;
                known("shutdown", "with the button's pulls switched off by hand it is won in " +
                                      std::to_string(taps) + " taps: " + win + " (want lost, or at least " +
                                      std::to_string(rep.storedTaps + 2) + ")");
            } else if (j["tried"].get<int>() > 0) {
                part = "not won by hand at the button's moment (" + std::to_string(j["tried"].get<int>()) +
                       " tried)";
            } else {
                part = "by hand at the button's moment " + std::to_string(taps) + " taps";
            }
            rep.shutdown += (rep.shutdown.empty() ? "" : ", ") + part;
        }
    }
}

// The fewest taps recorded with the stage (its "fewest" member), or 0.
int FewestOf(const std::string& text) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("fewest") || !doc["fewest"].is_number_integer())
        return 0;
    return doc["fewest"].get<int>();
}

// Starts the check of one stage in a process forked from the booted engine.
std::optional<Child> StartStage(StageRun& booted, int stage, const VerifyOptions& options, StageReport& rep) {
    auto fault = [&rep](const std::string& why) {
        rep.ok = false;
        rep.faults.push_back(why);
    };
    std::string error;
    Schedule solution;
    std::string text = ReadStageFile(options.assets, stage, error);
    if (text.empty()) {
        fault(error);
        rep.solution.error = error;
        return std::nullopt;
    }
    if (options.solution) {
        solution = *options.solution;
    } else {
        auto parsed = ParseSchedule(text, error);
        if (!parsed)
            fault("stored solution: " + error);
        else
            solution = *parsed;
    }
    rep.fewest = FewestOf(text);
    return StartChild([&booted, &options, rep, solution, stage]() mutable {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        booted.SetLevel(stage);
        Cores::Acquire();
        bool loaded = booted.LoadLevel();
        // Every check of the stage forks from here.
        FreshMappings();
        Cores::Release();
        if (!loaded) {
            rep.ok = false;
            rep.faults.push_back(booted.error());
            rep.solution.error = booted.error();
        } else {
            CheckLoaded(booted, rep, solution, options);
        }
        // The stored solution may have no more taps than the solver's fewest,
        // and the search may not beat that count.
        if (rep.fewest == 0) {
            rep.ok = false;
            rep.faults.push_back("no fewest-tap count recorded with the stage");
        } else if (rep.storedTaps > rep.fewest) {
            rep.ok = false;
            rep.faults.push_back("the stored solution has " + std::to_string(rep.storedTaps) +
                                 " taps, the solver's fewest is " + std::to_string(rep.fewest));
        } else if (rep.cheapest > 0 && rep.cheapest < rep.fewest) {
            rep.ok = false;
            rep.faults.push_back("the recorded fewest (" + std::to_string(rep.fewest) +
                                 " taps) is beaten by the search for cheap wins");
        }
        return ReportState(rep).dump();
    });
}

StageReport Failed(int stage, const std::string& error) {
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
    // Every thread allocates from the one heap, before any thread starts: a
    // heap of a thread's own grows by changing the protection of memory no
    // saved state follows (see SavedMemory).
    mallopt(M_ARENA_MAX, 1);
    Cores::Init(0);
    std::vector<StageReport> reports(stages.size());
    // One boot for every stage: each stage loads in a process forked from it.
    // On the heap: a process that puts a saved state back puts back the heap,
    // not the stack.
    auto bootedRun = std::make_unique<StageRun>(options.assets, stages.empty() ? 1 : stages.front());
    StageRun& booted = *bootedRun;
    if (!booted.Boot()) {
        for (size_t i = 0; i < stages.size(); ++i)
            reports[i] = Failed(stages[i], booted.error());
        return reports;
    }
    // The longest checks start first (a search without the shutdown
    // button, then the most taps), so that they do not come last and run
    // alone; the reports keep the stages' order.
    std::vector<size_t> order(stages.size());
    std::vector<std::pair<int, int>> cost(stages.size());
    for (size_t i = 0; i < stages.size(); ++i) {
        order[i] = i;
        std::string error;
        std::string text = ReadStageFile(options.assets, stages[i], error);
        std::optional<Schedule> s = options.solution ? options.solution : ParseSchedule(text, error);
        if (s)
            cost[i] = {UsesShutdown(*s) && !options.skipShutdownSearch ? 1 : 0, static_cast<int>(s->size())};
    }
    std::stable_sort(order.begin(), order.end(), [&cost](size_t a, size_t b) { return cost[a] > cost[b]; });
    std::vector<std::optional<Child>> running(stages.size());
    std::vector<size_t> live;
    auto finish = [&](size_t i) {
        std::optional<std::string> text = FinishChild(*running[i]);
        running[i].reset();
        nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (doc.is_object())
            reports[i] = ReportFrom(stages[i], doc);
        else
            reports[i] = Failed(stages[i], "the process checking the stage ended without a report");
    };
    // Waits for whichever running check answers first.
    auto finishOne = [&] {
        std::vector<pollfd> fds;
        for (size_t i : live)
            fds.push_back({running[i]->fd, POLLIN, 0});
        while (poll(fds.data(), fds.size(), -1) < 0 && errno == EINTR) {
        }
        size_t k = 0;
        while (k + 1 < fds.size() && fds[k].revents == 0)
            ++k;
        size_t i = live[k];
        live.erase(live.begin() + static_cast<long>(k));
        finish(i);
    };
    for (size_t i : order) {
        reports[i].stage = stages[i];
        if (live.size() >= STAGES_AT_ONCE)
            finishOne();
        running[i] = StartStage(booted, stages[i], options, reports[i]);
        if (running[i])
            live.push_back(i);
    }
    while (!live.empty())
        finishOne();
    return reports;
}

void CheckDistinct(std::vector<StageReport>& reports, const std::string& assets) {
    struct Known {
        StageReport* rep;
        std::vector<Placed> layout;
        std::optional<Schedule> solution;
    };
    std::vector<Known> stages;
    for (StageReport& rep : reports) {
        std::string error;
        std::string text = ReadStageFile(assets, rep.stage, error);
        auto layout = CourseObjects(text);
        if (!layout)
            continue;
        stages.push_back({&rep, *layout, ParseSchedule(text, error)});
    }
    const auto& known = KnownRepeats();
    for (size_t j = 0; j < stages.size(); ++j) {
        for (size_t i = 0; i < j; ++i) {
            int a = stages[i].rep->stage, b = stages[j].rep->stage;
            std::string why;
            if (stages[i].solution && stages[j].solution &&
                SameSolution(*stages[i].solution, *stages[j].solution))
                why = "the same taps as stage " + std::to_string(a) + " (waits within 0.1 s)";
            else if (SameLayout(stages[i].layout, stages[j].layout, false))
                why = "the layout of stage " + std::to_string(a) + " (within 0.5, coins aside)";
            else if (SameLayout(stages[i].layout, stages[j].layout, true))
                why = "the layout of stage " + std::to_string(a) + " mirrored (within 0.5, coins aside)";
            if (why.empty())
                continue;
            bool allowed = std::find(known.begin(), known.end(),
                                     std::make_pair(std::min(a, b), std::max(a, b))) != known.end();
            if (allowed) {
                stages[j].rep->notes.push_back("a known repeat, to be replaced: " + why);
            } else {
                stages[j].rep->ok = false;
                stages[j].rep->faults.push_back("one puzzle with stage " + std::to_string(a) + ": " + why);
            }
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
                       {"storedTaps", r.storedTaps},
                       {"fewest", r.fewest},
                       {"tried", r.tried},
                       {"cheapest", r.cheapest},
                       {"bombMatters", r.bombWhy},
                       {"withoutShutdown", r.shutdown},
                       {"notes", r.notes},
                       {"magnets", r.magnets},
                       {"characters", r.characters},
                       {"bombs", r.bombs},
                       {"ok", r.ok},
                       {"faults", r.faults}});
    }
    return out.dump(2);
}

}  // namespace stagelab
