#include "tools/stagelab/Solve.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "engine/platform/Worker.h"

namespace stagelab {

namespace {

struct Verdict {
    int index = -1;
    int outcome = 2;
    double seconds = 0.0;
    float timeLeft = 0.0f;
    int coins = 0;
    int frames = 0;
    int taps = 0;
};

// Plays the candidates i with i % workers == slot and writes one verdict per
// candidate to fd.
void Worker(int fd, int slot, int workers, const std::vector<Schedule>& candidates, const std::string& assets,
            int stage) {
    for (size_t i = static_cast<size_t>(slot); i < candidates.size(); i += static_cast<size_t>(workers)) {
        RunResult r = PlayStage(assets, stage, candidates[i]);
        Verdict v{static_cast<int>(i),
                  static_cast<int>(r.outcome),
                  r.seconds,
                  r.timeLeft,
                  r.coins,
                  r.frames,
                  r.taps};
        if (!r.error.empty() || r.offScreen)
            v.outcome = static_cast<int>(Outcome::Lose);
        const char* p = reinterpret_cast<const char*>(&v);
        size_t left = sizeof v;
        while (left > 0) {
            ssize_t n = write(fd, p, left);
            if (n <= 0)
                return;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
}

// Plays every candidate, spread over worker processes; verdicts in candidate order.
std::vector<Verdict> PlayAll(const std::vector<Schedule>& candidates, const std::string& assets, int stage,
                             int workers) {
    std::vector<Verdict> out(candidates.size());
    workers = std::max(1, std::min<int>(workers, static_cast<int>(candidates.size())));
    zv::Worker::Shutdown();
    std::vector<int> readers;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0)
            break;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            Worker(fds[1], w, workers, candidates, assets, stage);
            close(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        readers.push_back(fds[0]);
        children.push_back(pid);
    }
    for (int fd : readers) {
        Verdict v;
        while (true) {
            char* p = reinterpret_cast<char*>(&v);
            size_t left = sizeof v;
            while (left > 0) {
                ssize_t n = read(fd, p, left);
                if (n <= 0)
                    break;
                p += n;
                left -= static_cast<size_t>(n);
            }
            if (left > 0)
                break;
            if (v.index >= 0 && static_cast<size_t>(v.index) < out.size())
                out[static_cast<size_t>(v.index)] = v;
        }
        close(fd);
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    return out;
}

// The stage's electromagnet count and countdown, found in a child process:
// the engine's file worker is a thread of the process that starts it, and a
// forked worker process needs a parent that has not started one.
bool Probe(const std::string& assets, int stage, int& magnets, float& limit) {
    // A forked process has only the thread that forked: the file worker of
    // an earlier engine in this process must not be left running.
    zv::Worker::Shutdown();
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        StageRun probe(assets, stage);
        float answer[2] = {-1.0f, 0.0f};
        if (probe.Load()) {
            answer[0] = static_cast<float>(probe.MagnetCount());
            answer[1] = probe.TimeLimit();
        }
        ssize_t n = write(fds[1], answer, sizeof answer);
        close(fds[1]);
        _exit(n == sizeof answer ? 0 : 1);
    }
    close(fds[1]);
    float answer[2] = {-1.0f, 0.0f};
    bool ok = pid > 0 && read(fds[0], answer, sizeof answer) == sizeof answer && answer[0] >= 0.0f;
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    magnets = static_cast<int>(answer[0]);
    limit = answer[1];
    return ok;
}

}  // namespace

SolveResult Solve(int stage, const SolveOptions& options) {
    SolveResult result;
    int magnets = 0;
    float limit = 0.0f;
    if (!Probe(options.assets, stage, magnets, limit) || magnets == 0)
        return result;
    double horizon = options.horizon > 0.0 ? options.horizon : (limit > 0.0f ? limit : 30.0);
    int workers = options.workers > 0 ? options.workers
                                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::mt19937 rng(options.seed);
    int grid = std::max(1, static_cast<int>(std::floor(horizon / options.interval)));
    // Choices at each decision: each electromagnet, and the shutdown button.
    int actions = magnets + (options.shutdown ? 1 : 0);
    auto stepFor = [magnets](int choice) { return choice == magnets ? Step::SHUTDOWN : choice; };

    for (int taps = 1; taps <= options.maxTaps && !result.found; ++taps) {
        // Magnet sequences: magnets^taps; waits between taps: grid^(taps-1).
        double space = std::pow(actions, taps) * std::pow(grid, taps - 1);
        std::vector<Schedule> candidates;
        auto add = [&](const std::vector<int>& seq, const std::vector<int>& waits) {
            Schedule s;
            double total = 0.0;
            for (int i = 0; i < taps; ++i) {
                double w = i + 1 < taps ? (waits[static_cast<size_t>(i)] + 1) * options.interval : 0.0;
                total += w;
                s.push_back({stepFor(seq[static_cast<size_t>(i)]), w});
            }
            if (total <= horizon)
                candidates.push_back(std::move(s));
        };
        if (space <= options.maxCandidates) {
            std::vector<int> seq(static_cast<size_t>(taps), 0), waits(static_cast<size_t>(taps), 0);
            std::function<void(int)> waitsAt = [&](int i) {
                if (i + 1 >= taps) {
                    add(seq, waits);
                    return;
                }
                for (int w = 0; w < grid; ++w) {
                    waits[static_cast<size_t>(i)] = w;
                    waitsAt(i + 1);
                }
            };
            std::function<void(int)> seqAt = [&](int i) {
                if (i == taps) {
                    waitsAt(0);
                    return;
                }
                for (int m = 0; m < actions; ++m) {
                    // Tapping the same electromagnet twice in a row (on, then off) only makes sense with a
                    // wait.
                    seq[static_cast<size_t>(i)] = m;
                    seqAt(i + 1);
                }
            };
            seqAt(0);
        } else {
            std::uniform_int_distribution<int> pickMagnet(0, actions - 1), pickWait(0, grid - 1);
            for (int c = 0; c < options.maxCandidates; ++c) {
                std::vector<int> seq, waits;
                for (int i = 0; i < taps; ++i) {
                    seq.push_back(pickMagnet(rng));
                    waits.push_back(pickWait(rng));
                }
                add(seq, waits);
            }
        }
        std::vector<Verdict> verdicts = PlayAll(candidates, options.assets, stage, workers);
        result.candidates += static_cast<int>(candidates.size());
        int best = -1;
        for (size_t i = 0; i < verdicts.size(); ++i) {
            if (verdicts[i].outcome != static_cast<int>(Outcome::Win) || verdicts[i].taps != taps)
                continue;
            if (best < 0 || verdicts[i].seconds < verdicts[static_cast<size_t>(best)].seconds)
                best = static_cast<int>(i);
        }
        if (best >= 0) {
            result.found = true;
            result.schedule = candidates[static_cast<size_t>(best)];
            const Verdict& v = verdicts[static_cast<size_t>(best)];
            result.run.outcome = Outcome::Win;
            result.run.seconds = v.seconds;
            result.run.timeLeft = v.timeLeft;
            result.run.coins = v.coins;
            result.run.frames = v.frames;
            result.run.taps = v.taps;
        }
    }
    return result;
}

}  // namespace stagelab
