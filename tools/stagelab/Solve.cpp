// SPDX-License-Identifier: MIT
#include "tools/stagelab/Solve.h"

#include <malloc.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "tools/stagelab/Fork.h"

namespace stagelab {

namespace {

// An action at a decision: no tap, or a step's electromagnet (Step::SHUTDOWN too).
constexpr int WAIT = -2;
constexpr int MAX_ACTIONS = 16;
// Every state the search plays gets a slot of its own, never reused.
constexpr int SLOTS = 1 << 17;
// States merge when their bodies lie within these of each other.
constexpr float POSITION_CELL = 0.05f;
constexpr float VELOCITY_CELL = 0.1f;
// States of one beam whose bodies share cells this size (metres) and whose
// electromagnets are alike fill at most this many places in it.
constexpr float NICHE_CELL = 0.5f;
constexpr int NICHE_STATES = 3;
// Each beam also keeps the best state of each sequence of taps (the same
// taps in the same order, whatever their times), for this many sequences
// or the beam's width if more: a move that only prepares (a gate
// opened, a plate slid aside, a pull dimmed) brings no character nearer,
// and without its own place the states nearer home would crowd it out.
constexpr int FAMILIES = 8;
// Decisions after a tap at which the next tap may come at any decision.
constexpr int FINE_DECISIONS = 8;
// Below this height a character has fallen off the course.
constexpr float FALLEN = -3.0f;

enum Command : int { NONE = 0, EXPAND = 1, DIE = 2 };

// Written by the searching process, read by the state's own process.
struct Slot {
    sem_t go;
    int command;
    int count;
    int actions[MAX_ACTIONS];
    int children[MAX_ACTIONS];
};

enum Status : int { PLAYING = 0, WON = 1, LOST = 2 };

// What a state's process tells the search after each decision's play.
struct Report {
    int slot = -1;
    int status = PLAYING;
    int frames = 0;
    int coins = 0;
    int shutdownsLeft = 0;
    int on = 0;  // electromagnets switched on
    float timeLeft = 0.0f;
    double seconds = 0.0;
    double score = 0.0;
    uint64_t key = 0;
    uint64_t niche = 0;  // where the bodies are, coarsely, and the electromagnets
};

struct Hash {
    uint64_t value = 14695981039346656037ull;
    void Add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFFu;
            value *= 1099511628211ull;
        }
    }
};

int64_t Cell(float v, float cell) {
    return static_cast<int64_t>(std::floor(v / cell + 0.5f));
}

Report Describe(const StageRun& run, int slot, bool broken) {
    Report r;
    r.slot = slot;
    r.frames = run.Frames();
    r.seconds = run.Seconds();
    r.coins = run.Coins();
    r.timeLeft = run.TimerRunning() ? run.TimeLeft() : run.TimeLimit();
    r.shutdownsLeft = run.ShutdownsLeft();
    if (broken || run.BombFinished() || (run.Decided() && !run.Won()))
        r.status = LOST;
    else if (run.Won())
        r.status = WON;
    if (r.status != PLAYING)
        return r;
    std::vector<glm::vec3> at = run.BodyPositions();
    std::vector<bool> home = run.BodiesFinished();
    // A character fallen off the course never comes home.
    for (int i = 0; i < run.Characters() && i < static_cast<int>(at.size()); ++i) {
        if (at[static_cast<size_t>(i)].y < FALLEN &&
            !(i < static_cast<int>(home.size()) && home[static_cast<size_t>(i)])) {
            r.status = LOST;
            return r;
        }
    }
    // The state as the rest of the play sees it: bodies, which are home,
    // the electromagnets, the shutdown's uses.
    Hash h;
    std::vector<glm::vec3> moving = run.BodyVelocities();
    std::vector<glm::vec3> finishes = run.FinishPositions();
    for (size_t i = 0; i < at.size(); ++i) {
        for (int a = 0; a < 3; ++a)
            h.Add(Cell(at[i][a], POSITION_CELL));
        if (i < moving.size()) {
            for (int a = 0; a < 3; ++a)
                h.Add(Cell(moving[i][a], VELOCITY_CELL));
        }
        h.Add(i < home.size() && home[i] ? 1 : 0);
    }
    Hash niche;
    for (size_t i = 0; i < at.size(); ++i) {
        for (int a = 0; a < 3; ++a)
            niche.Add(Cell(at[i][a], NICHE_CELL));
    }
    for (int m = 0; m < run.MagnetCount(); ++m) {
        bool on = run.MagnetOn(m);
        h.Add(on ? 1 : 0);
        niche.Add(on ? 1 : 0);
        r.on += on ? 1 : 0;
    }
    r.niche = niche.value;
    h.Add(r.shutdownsLeft);
    r.key = h.value;
    // Ranks states with as many taps: characters home, then the characters
    // left nearer a finish.
    int characters = run.Characters();
    for (int i = 0; i < characters && i < static_cast<int>(at.size()); ++i) {
        if (i < static_cast<int>(home.size()) && home[static_cast<size_t>(i)]) {
            r.score += 1000.0;
            continue;
        }
        double nearest = 0.0;
        for (size_t f = 0; f < finishes.size(); ++f) {
            double d = glm::distance(glm::vec2(at[static_cast<size_t>(i)].x, at[static_cast<size_t>(i)].z),
                                     glm::vec2(finishes[f].x, finishes[f].z));
            nearest = f == 0 ? d : std::min(nearest, d);
        }
        r.score -= nearest;
    }
    return r;
}

// The wait before the next tap as a stored schedule holds it (two decimals),
// so the search taps on exactly the frames a replay of its schedule does.
double StoredWait(int decisions, double interval) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", decisions * interval);
    return std::strtod(text, nullptr);
}

// Where a state's process stands in its schedule: the play time after its
// last tap and the decisions since.
struct Clock {
    double tapped = 0.0;
    int since = 0;
};

// One decision: its tap (if any), then play on to the next decision the way
// StageRun::Run plays a step's wait; false when the tap could not be made.
bool Apply(StageRun& run, Clock& clock, int action, double interval) {
    bool ok = true;
    if (action == Step::SHUTDOWN) {
        int before = run.ShutdownsLeft();
        ok = run.TapShutdown() && run.ShutdownsLeft() != before;
    } else if (action >= 0) {
        if (!run.OnScreen(action))
            return false;
        bool before = run.MagnetOn(action);
        run.Tap(action);
        ok = run.MagnetOn(action) != before || run.Decided();
    }
    if (!ok)
        return false;
    if (action != WAIT) {
        clock.tapped = run.Seconds();
        clock.since = 0;
    }
    ++clock.since;
    double end = clock.tapped + StoredWait(clock.since, interval) - 1e-9;
    while (run.Seconds() < end && !run.Decided())
        run.Frame();
    return true;
}

// A state's process: reports, waits for the search's word, and goes on into
// the choices it is given, forking one process per choice beyond the first.
[[noreturn]] void StateLoop(StageRun& run, Slot* slots, int slot, int reports, pid_t search, double interval,
                            bool broken) {
    Clock clock;
    while (true) {
        Report r = Describe(run, slot, broken);
        if (!WriteAll(reports, &r, sizeof r) || r.status != PLAYING)
            _exit(0);
        Slot& s = slots[slot];
        while (true) {
            timespec until{};
            clock_gettime(CLOCK_REALTIME, &until);
            until.tv_sec += 1;
            if (sem_timedwait(&s.go, &until) == 0)
                break;
            // The search ended without a word (killed): end too.
            if (errno == ETIMEDOUT && kill(search, 0) != 0)
                _exit(0);
        }
        if (s.command != EXPAND || s.count <= 0)
            _exit(0);
        int count = std::min(s.count, MAX_ACTIONS);
        int actions[MAX_ACTIONS], children[MAX_ACTIONS];
        std::copy(s.actions, s.actions + count, actions);
        std::copy(s.children, s.children + count, children);
        int chosen = 0;
        for (int i = 1; i < count; ++i) {
            PrepareFork();
            pid_t pid = fork();
            if (pid == 0) {
                chosen = i;
                break;
            }
            if (pid < 0) {
                Report lost;
                lost.slot = children[i];
                lost.status = LOST;
                WriteAll(reports, &lost, sizeof lost);
            }
        }
        slot = children[chosen];
        broken = !Apply(run, clock, actions[chosen], interval);
    }
}

struct Node {
    int parent = -1;
    int action = WAIT;
    int layer = 0;
    int taps = 0;
    int since = 0;        // decisions since the last tap
    long long order = 0;  // the canonical order of states in one layer
    uint64_t family = 0;  // the taps made, in order, without their times
    unsigned views = 0;   // the views of its beam that keep it
    Report report;
};

// A beam's views: the best states with at most a few per niche, and the
// best of each sequence of taps (see Search::Offer).
constexpr int VIEWS = 2;

// Better of two states with as many taps in one layer: nearer home, then the
// canonical order. A total order, so the search does not depend on which
// process answers first.
bool Better(const Node& a, const Node& b) {
    if (a.report.score != b.report.score)
        return a.report.score > b.report.score;
    return a.order < b.order;
}

struct Search {
    Search(const SolveOptions& o, StageRun& r) : options(o), run(r) {}
    const SolveOptions& options;
    StageRun& run;
    Slot* slots = nullptr;
    int reports = -1;       // read end: the states' reports
    int reportWriter = -1;  // write end, inherited by every state's process
    double interval = 0.25;
    int magnets = 0;
    int workers = 1;
    int maxTaps = 1;
    int proven = 0;  // no win with this many taps or fewer
    bool coarse = false;
    int beamWidth = 24;
    int budget = 0;  // most decisions played; 0: no limit
    std::vector<Node> nodes;
    int outstanding = 0;
    int played = 0;
    int best = -1;  // the best win so far: fewest taps, then soonest
    // States kept at earlier decisions: the fewest taps each was kept with.
    std::unordered_map<uint64_t, int> kept;
    // This decision: per number of taps, the states kept (each view best
    // first), and the best state met per (state, taps), kept or not.
    struct Beam {
        std::vector<int> views[VIEWS];  // each best first
    };
    std::map<int, Beam> beams;
    std::map<std::pair<uint64_t, int>, int> groups;

    int offered = -1;  // the state Handle is offering to the views

    void Send(int slot, Command c) {
        slots[slot].command = c;
        sem_post(&slots[slot].go);
    }

    bool BetterWin(int a, int b) const {
        const Node& x = nodes[static_cast<size_t>(a)];
        const Node& y = nodes[static_cast<size_t>(b)];
        if (x.taps != y.taps)
            return x.taps < y.taps;
        if (x.report.seconds != y.report.seconds)
            return x.report.seconds < y.report.seconds;
        return x.order < y.order;
    }

    // Every view of the beam a state is in, then the state itself.
    void Remove(int slot) {
        Beam& beam = beams[nodes[static_cast<size_t>(slot)].taps];
        for (auto& view : beam.views) {
            auto it = std::find(view.begin(), view.end(), slot);
            if (it != view.end())
                view.erase(it);
        }
        nodes[static_cast<size_t>(slot)].views = 0;
        Send(slot, DIE);
    }

    // Takes a state out of one view, and out of the search when no view
    // keeps it.
    void Drop(std::vector<int>& view, int v, int slot) {
        view.erase(std::find(view.begin(), view.end(), slot));
        Node& n = nodes[static_cast<size_t>(slot)];
        n.views &= ~(1u << v);
        // The state being offered is decided on once every view has seen it.
        if (n.views == 0 && slot != offered)
            Send(slot, DIE);
    }

    uint64_t GroupIn(int v, const Node& n) const {
        switch (v) {
            case 0:
                return n.report.niche;
            default:
                return n.family;
        }
    }

    // A view keeps the best states with at most `cap` of each group; as a
    // state that falls out of it could never come back, the views are the
    // same whatever order the reports come in.
    void Offer(Beam& beam, int v, int slot) {
        auto [cap, width] = ViewShape(v);
        if (cap <= 0 || width <= 0)
            return;
        std::vector<int>& view = beam.views[v];
        Node& n = nodes[static_cast<size_t>(slot)];
        uint64_t g = GroupIn(v, n);
        int alike = 0, worstAlike = -1;
        for (int other : view) {
            if (GroupIn(v, nodes[static_cast<size_t>(other)]) == g) {
                ++alike;
                worstAlike = other;
            }
        }
        if (alike >= cap) {
            if (Better(nodes[static_cast<size_t>(worstAlike)], n))
                return;
            Drop(view, v, worstAlike);
        }
        view.insert(std::upper_bound(view.begin(), view.end(), slot,
                                     [this](int a, int b) {
                                         return Better(nodes[static_cast<size_t>(a)],
                                                       nodes[static_cast<size_t>(b)]);
                                     }),
                    slot);
        n.views |= 1u << v;
        if (static_cast<int>(view.size()) > width)
            Drop(view, v, view.back());
    }

    std::pair<int, int> ViewShape(int v) const {
        switch (v) {
            case 0:
                return {NICHE_STATES, std::max(1, beamWidth)};
            default:
                return {1, std::max(FAMILIES, beamWidth)};
        }
    }

    void Handle(const Report& r) {
        if (r.slot < 0 || r.slot >= static_cast<int>(nodes.size()))
            return;
        --outstanding;
        ++played;
        Node& n = nodes[static_cast<size_t>(r.slot)];
        n.report = r;
        if (r.status == WON) {
            if (best < 0 || BetterWin(r.slot, best))
                best = r.slot;
            return;
        }
        if (r.status == LOST)
            return;
        auto seen = kept.find(r.key);
        if (seen != kept.end() && seen->second <= n.taps) {
            Send(r.slot, DIE);
            return;
        }
        auto [group, fresh] = groups.emplace(std::make_pair(r.key, n.taps), r.slot);
        if (!fresh) {
            int other = group->second;
            if (Better(nodes[static_cast<size_t>(other)], n)) {
                Send(r.slot, DIE);
                return;
            }
            group->second = r.slot;
            if (nodes[static_cast<size_t>(other)].views != 0)
                Remove(other);
        }
        Beam& beam = beams[n.taps];
        offered = r.slot;
        for (int v = 0; v < VIEWS; ++v)
            Offer(beam, v, r.slot);
        offered = -1;
        if (n.views == 0)
            Send(r.slot, DIE);
    }

    // A beam's states, best first.
    std::vector<int> Members(const Beam& beam) const {
        std::vector<int> out;
        for (auto& view : beam.views)
            out.insert(out.end(), view.begin(), view.end());
        std::sort(out.begin(), out.end(), [this](int a, int b) {
            return Better(nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)]);
        });
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    void ReadOne() {
        Report r;
        if (!ReadAll(reports, &r, sizeof r)) {
            outstanding = 0;
            return;
        }
        Handle(r);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    int NewNode(int parent, int action, long long order) {
        if (nodes.size() >= static_cast<size_t>(SLOTS))
            return -1;
        Node n;
        const Node& p = nodes[static_cast<size_t>(parent)];
        n.parent = parent;
        n.action = action;
        n.layer = p.layer + 1;
        n.taps = p.taps + (action == WAIT ? 0 : 1);
        n.since = action == WAIT ? p.since + 1 : 1;
        n.order = order;
        if (action == WAIT) {
            n.family = p.family;
        } else {
            Hash h;
            h.value = p.family;
            h.Add(action);
            n.family = h.value;
        }
        nodes.push_back(n);
        int slot = static_cast<int>(nodes.size()) - 1;
        sem_init(&slots[slot].go, 1, 0);
        return slot;
    }

    // The choices at a state's decision, the first one played by the state's own process.
    std::vector<int> Choices(const Node& n, int bestTaps, double now, double horizon) const {
        std::vector<int> out;
        bool tapping = now <= horizon + 1e-9 && n.taps < maxTaps && n.taps + 1 < bestTaps;
        // In the search past three taps: right after a tap every decision
        // may tap again (short pulses), later every other one, which nearly
        // halves the processes made.
        if (coarse && n.since > FINE_DECISIONS && n.since % 2 != 0)
            tapping = false;
        if (tapping && !options.near.empty()) {
            bool close = false;
            for (double t : options.near)
                close = close || std::abs(now - t) <= options.window + 1e-9;
            tapping = close;
        }
        if (n.layer > 0 && n.taps < bestTaps)
            out.push_back(WAIT);
        if (tapping) {
            for (int m = 0; m < magnets && static_cast<int>(out.size()) < MAX_ACTIONS; ++m)
                out.push_back(m);
            // Its last use ends the attempt two seconds later unless the
            // stage is won by then, which a character coasting home can be;
            // with one electromagnet on, tapping it does as much.
            if (options.shutdown && n.layer > 0 && n.report.shutdownsLeft > 0 && n.report.on > 1 &&
                static_cast<int>(out.size()) < MAX_ACTIONS)
                out.push_back(Step::SHUTDOWN);
        }
        return out;
    }

    Schedule ScheduleOf(int slot) const {
        std::vector<std::pair<int, int>> taps;  // decision layer, action
        for (int s = slot; nodes[static_cast<size_t>(s)].parent >= 0;
             s = nodes[static_cast<size_t>(s)].parent) {
            const Node& n = nodes[static_cast<size_t>(s)];
            if (n.action != WAIT)
                taps.push_back({n.layer - 1, n.action});
        }
        std::reverse(taps.begin(), taps.end());
        Schedule out;
        for (size_t i = 0; i < taps.size(); ++i) {
            double wait = i + 1 < taps.size() ? StoredWait(taps[i + 1].first - taps[i].first, interval) : 0.0;
            out.push_back({taps[i].second, wait});
        }
        return out;
    }

    // Returns the best win's slot, or -1.
    int Run(double horizon, double lastLayerTime) {
        nodes.push_back(Node{});
        sem_init(&slots[0].go, 1, 0);
        pid_t search = getpid();
        PrepareFork();
        pid_t root = fork();
        if (root == 0) {
            close(reports);
            StateLoop(run, slots, 0, reportWriter, search, interval, false);
        }
        // Only the states write: the reports end when the last of them has gone.
        close(reportWriter);
        if (root < 0)
            return -1;
        outstanding = 1;
        ReadOne();
        std::vector<int> frontier;
        if (nodes[0].report.status == PLAYING)
            frontier.push_back(0);
        else if (nodes[0].report.status == WON)
            best = 0;
        for (int layer = 0; !frontier.empty(); ++layer) {
            double now = layer * interval;
            int bestTaps = best >= 0 ? nodes[static_cast<size_t>(best)].taps : maxTaps + 1;
            beams.clear();
            groups.clear();
            for (size_t rank = 0; rank < frontier.size(); ++rank) {
                int slot = frontier[rank];
                const Node& n = nodes[static_cast<size_t>(slot)];
                std::vector<int> choices =
                    now < lastLayerTime ? Choices(n, bestTaps, now, horizon) : std::vector<int>{};
                Slot& s = slots[slot];
                int count = 0;
                for (size_t i = 0; i < choices.size(); ++i) {
                    int child =
                        NewNode(slot, choices[i],
                                static_cast<long long>(rank) * MAX_ACTIONS + static_cast<long long>(i));
                    if (child < 0)
                        break;
                    s.actions[count] = choices[i];
                    s.children[count] = child;
                    ++count;
                }
                s.count = count;
                if (count == 0) {
                    Send(slot, DIE);
                    continue;
                }
                outstanding += count;
                Send(slot, EXPAND);
                while (outstanding > 2 * workers)
                    ReadOne();
            }
            while (outstanding > 0)
                ReadOne();
            if (budget > 0 && played > budget) {
                // Out of budget: nothing found.
                best = -1;
                for (auto& [taps, beam] : beams) {
                    for (int slot : Members(beam))
                        Send(slot, DIE);
                }
                beams.clear();
            }
            // The next decision's states: fewest taps first, each beam best first.
            bestTaps = best >= 0 ? nodes[static_cast<size_t>(best)].taps : maxTaps + 1;
            frontier.clear();
            for (auto& [taps, beam] : beams) {
                for (int slot : Members(beam)) {
                    // Once a win is known only fewer taps can beat it, and an
                    // earlier search with a lower limit found no win with
                    // `proven` taps or fewer (each beam holds the same states
                    // whatever the limit: its parents have no more taps).
                    if (taps >= bestTaps || (best >= 0 && taps <= proven)) {
                        Send(slot, DIE);
                        continue;
                    }
                    frontier.push_back(slot);
                    auto [it, fresh] = kept.emplace(nodes[static_cast<size_t>(slot)].report.key, taps);
                    if (!fresh)
                        it->second = std::min(it->second, taps);
                }
            }
        }
        while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
        return best;
    }
};

nlohmann::json SolveJson(const SolveResult& s) {
    return {{"found", s.found},
            {"schedule", ScheduleJson(s.schedule)},
            {"run", ResultJson(s.run)},
            {"candidates", s.candidates},
            {"error", s.error}};
}

}  // namespace

SolveResult SolveLoaded(StageRun& run, const SolveOptions& options) {
    SolveResult result;
    // Every state's process copies this one: give back the memory the load
    // freed, so that a fork copies less.
    malloc_trim(0);
    FreshMappings();
    // The search adopts the states' processes (their parents end early) and reaps them.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Whole frames, in steps of 0.05 s (3 frames), so the stored waits replay exactly.
    double interval = std::max(1.0, std::round(options.interval / 0.05)) * 0.05;
    int magnets = run.MagnetCount();
    int workers = options.workers > 0 ? options.workers
                                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (magnets == 0) {
        result.error = "the stage has no electromagnet";
        return result;
    }
    float limit = run.TimeLimit();
    double horizon = options.horizon > 0.0 ? options.horizon : (limit > 0.0f ? limit : 30.0);
    // Past the countdown nothing is left to decide; without one, the
    // last tap is followed for as long as a countdown-free stage needs.
    double lastLayer = limit > 0.0f ? limit + 1.0 : horizon + 30.0;
    void* board =
        mmap(nullptr, sizeof(Slot) * SLOTS, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (board == MAP_FAILED) {
        result.error = "no memory for the search";
        return result;
    }
    // One search per tap limit, rising: a search with few taps is small,
    // and the first that wins has the fewest taps.
    // Searches with rising tap limits: small ones first, as a stage
    // solved with few taps is solved in a moment, then the whole limit
    // at once, which costs less than a search for each count.
    // One search with a tap limit and a beam; a search with a budget
    // stops (finding nothing) once it has played that many decisions.
    auto search = [&](int limit, int proven, int beam, int budget) -> Schedule {
        Search one(options, run);
        one.proven = proven;
        one.coarse = limit > 3;
        one.interval = interval;
        one.magnets = magnets;
        one.workers = workers;
        one.maxTaps = limit;
        one.beamWidth = beam;
        one.budget = budget;
        one.slots = static_cast<Slot*>(board);
        int fds[2];
        if (pipe(fds) != 0) {
            result.error = "no pipe for the search";
            return {};
        }
        one.reports = fds[0];
        one.reportWriter = fds[1];
        int winner = one.Run(horizon, lastLayer);
        close(fds[0]);
        result.candidates += one.played;
        return winner >= 0 ? one.ScheduleOf(winner) : Schedule{};
    };
    // Searches with rising tap limits: small ones first, as a stage
    // solved with few taps is solved in a moment, then the whole limit
    // at once, which costs less than a search for each count.
    std::vector<int> limits;
    for (int taps : {1, 2, 3, options.maxTaps}) {
        if (taps <= options.maxTaps && (limits.empty() || taps > limits.back()))
            limits.push_back(taps);
    }
    int beam = std::max(1, options.beam);
    std::vector<Schedule> found;  // best last
    int proven = 0;
    for (int taps : limits) {
        // The search past three taps, the largest, keeps two thirds of
        // the beam: the refinement below widens it again where a tap
        // fewer may be found.
        Schedule s = search(taps, proven, taps > 3 ? std::max(1, beam * 2 / 3) : beam, 0);
        proven = taps;
        if (!s.empty()) {
            found.push_back(s);
            break;
        }
    }
    // Then, within the budget, a wider beam for one tap fewer: the beam
    // can crowd out the one prefix a shorter solution needs.
    while (!found.empty() && found.back().size() > 1 && result.candidates < options.refine) {
        Schedule s = search(static_cast<int>(found.back().size()) - 1, 0, 2 * beam,
                            options.refine - result.candidates);
        if (s.empty())
            break;
        found.push_back(s);
    }
    munmap(board, sizeof(Slot) * SLOTS);
    // The schedule as the verifier plays it, from the loaded stage.
    for (auto it = found.rbegin(); it != found.rend() && !result.found; ++it) {
        result.schedule = *it;
        std::optional<std::string> replay = InChild([&] { return ResultJson(run.Run(*it)).dump(); });
        nlohmann::json doc = replay ? nlohmann::json::parse(*replay, nullptr, false) : nlohmann::json();
        if (doc.is_object()) {
            result.run = ResultFrom(doc);
            result.found = result.run.outcome == Outcome::Win;
        }
        if (!result.found)
            result.error = "the schedule found does not win when replayed: " + ScheduleJson(*it);
    }
    if (result.found)
        result.error.clear();
    return result;
}

std::vector<double> TapTimes(const Schedule& s) {
    std::vector<double> out;
    double t = 0.0;
    for (const Step& step : s) {
        out.push_back(t);
        t += step.wait;
    }
    return out;
}

SolveResult Solve(int stage, const SolveOptions& options) {
    // The search runs in a process of its own: it adopts the states'
    // processes (their parents end early) and reaps them.
    std::optional<std::string> text = InChild([&]() -> std::string {
        StageRun run(options.assets, stage);
        if (!run.Load()) {
            SolveResult result;
            result.error = run.error();
            return SolveJson(result).dump();
        }
        return SolveJson(SolveLoaded(run, options)).dump();
    });
    SolveResult out;
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!doc.is_object()) {
        out.error = "the search ended without a result";
        return out;
    }
    out.found = doc["found"].get<bool>();
    std::string error;
    if (auto s = ParseSchedule(doc["schedule"].get<std::string>(), error))
        out.schedule = *s;
    out.run = ResultFrom(doc["run"]);
    out.candidates = doc["candidates"].get<int>();
    out.error = doc["error"].get<std::string>();
    return out;
}

}  // namespace stagelab
