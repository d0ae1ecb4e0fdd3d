// SPDX-License-Identifier: MIT
// The stage checks of zorvane-verify. Each stage's stored solution is
// replayed through the touch path, and a search for cheap wins plays every
// schedule of a few simple shapes a player tries first (each electromagnet
// held from any moment on a 0.05 s grid, the shutdown alone, one
// electromagnet and then another or the same one or the shutdown after any
// wait on the grid, every one on and then every one off or the shutdown):
// none may win with fewer taps than the stored solution. A bomb must shape
// the solution (some schedule that wins with the bomb taken away loses with
// it), a stage whose solution uses the shutdown button must be lost or take
// two taps more without it (by the solver's search, and by the stored
// solution with each press replaced by hand taps on the pulls then on, near
// the stored times), and the stored solution may have no more taps
// than the solver's fewest recorded with the stage. Across stages, no two
// may be one puzzle: the same taps with waits within 0.1 s, or layouts
// within 0.5 units with the coins left out, as they stand or mirrored.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/stagelab/StageRun.h"

namespace stagelab {

struct StageReport {
    int stage = 0;
    RunResult solution;
    bool ok = true;
    std::vector<std::string> faults;
    double limit = 0.0;  // the countdown, seconds (0: none)
    int magnets = 0;
    int characters = 0;
    int bombs = 0;
    int storedTaps = 0;
    int fewest = 0;                  // the solver's fewest taps recorded with the stage (0: none)
    int tried = 0;                   // schedules played by the search for cheap wins
    int cheapest = 0;                // fewest taps among the search's wins (0: it found none)
    std::string bombWhy;             // a schedule that wins without the bomb and not with it
    std::string shutdown;            // without the shutdown button: what the solver found
    std::vector<std::string> notes;  // known repeats still to be replaced
    std::string Line() const;
};

struct VerifyOptions {
    std::string assets;  // asset folder; empty: the default one
    // A solution to use instead of the stored one (for one stage).
    std::optional<Schedule> solution;
    // Latest second tap of the search for cheap wins, seconds after the first.
    double horizon = 3.0;
    // Leave out the solver run without the shutdown button.
    bool skipShutdownSearch = false;
};

// The stage file's text, or "" (error set) when it cannot be read.
std::string ReadStageFile(const std::string& assets, int stage, std::string& error);

// One placed object of a stage, its template path resolved, in scene units.
struct Placed {
    std::string path;
    float p[3] = {0, 0, 0};
    float s[3] = {0, 0, 0};
    float ry = 0.0f;
};
// What lies on the course: every object but the stage's own template and,
// when `withCoins` is false, the coins; nullopt when the text is unreadable.
std::optional<std::vector<Placed>> CourseObjects(const std::string& stageText, bool withCoins = false);
// Whether two layouts are one: every object of one matched to its own of
// the same template within `tolerance` scene units (position and size),
// with `mirrored` the second one's x negated.
bool SameLayout(const std::vector<Placed>& a, const std::vector<Placed>& b, bool mirrored,
                float tolerance = 0.5f);
// Whether two stored solutions are one: the same taps in the same order with
// every wait within `tolerance` seconds.
bool SameSolution(const Schedule& a, const Schedule& b, double tolerance = 0.1);

// Pairs of stages known to be one puzzle and kept until they are replaced;
// CheckDistinct names them as known instead of failing them.
const std::vector<std::pair<int, int>>& KnownRepeats();
// Stages and the check ("bomb", "shutdown") they are known to fail until
// they are rebuilt; the fault is reported as a note.
const std::vector<std::pair<int, std::string>>& KnownFaults();

StageReport VerifyStage(int stage, const VerifyOptions& options);
// Several stages on one booted engine: each stage loads in a process forked
// from it; the schedules play in a few processes forked from the loaded
// stage (or after their first taps), one after another, each process's
// state put back in memory after each play (SavedMemory; a process forked
// per schedule where the kernel cannot), and the cores are shared among
// all of them.
std::vector<StageReport> VerifyStages(const std::vector<int>& stages, const VerifyOptions& options);
// Adds a fault to both stages of every pair that is one puzzle.
void CheckDistinct(std::vector<StageReport>& reports, const std::string& assets);

std::string ReportJson(const std::vector<StageReport>& reports);

}  // namespace stagelab
