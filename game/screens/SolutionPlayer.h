// SPDX-License-Identifier: MIT
// A stage's stored solution and the one player of it. Every stage file
// carries the touches that win it as "solution": [[electromagnet, seconds],
// ...], where an electromagnet is its index in scene order and "shutdown"
// stands for the gameplay screen's shutdown button; each touch is followed by
// its seconds of play. SolutionPlayer taps them the way a player does, at a
// point inside the window over the visible electromagnet or button, and is
// what the game's --replay, the soak, the stage tools, the tests and the
// benchmarks play a schedule through, so they all play the same touches at
// the same moments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace zv {
class Scene;
}  // namespace zv

namespace game {

// One touch of a schedule: tap electromagnet `magnet` (or the shutdown
// button), then let `wait` seconds of play pass.
struct SolutionStep {
    // The shutdown button instead of an electromagnet (stored as "shutdown").
    static constexpr int SHUTDOWN = -1;
    int magnet = 0;
    double wait = 0.0;
    bool operator==(const SolutionStep&) const = default;
};
using Solution = std::vector<SolutionStep>;

// The schedule of a text that is either the list itself or a stage document
// with the list as its "solution"; nullopt (with `error` set) otherwise.
std::optional<Solution> ParseSolution(const std::string& text, std::string& error);
// The stored form, seconds to two decimals: [[0,1.25],["shutdown",0.50]].
std::string SolutionJson(const Solution& solution);
std::string StepJson(const SolutionStep& step);
// The solution stored in a stage file at any path.
std::optional<Solution> StoredSolutionOfFile(const std::string& path, std::string& error);
// The solution stored with shipped stage `stage` (Data/Map/default/N.txt).
std::optional<Solution> StoredSolution(int stage, std::string& error);

// Where a player's finger goes for a step, and whether one could go there.
struct SolutionTarget {
    glm::vec2 point{0.0f};  // pixels, bottom-left origin
    bool tappable = false;
    std::string why;  // when not tappable: what is in the way
};
// The screen point over electromagnet `magnet`'s body (inside the window and
// in front of the camera to be tappable), or the middle of the shutdown
// button (shown, interactable, inside the window and not covered).
SolutionTarget TargetOf(zv::Scene& scene, int magnet);
// Whether electromagnet `magnet` has a magnet switched on.
bool ElectroMagnetOn(zv::Scene& scene, int magnet);
int ElectroMagnetCount(zv::Scene& scene);
// The attempt is decided: won, lost, or the lose screen is up (the second
// shutdown ends an attempt through the lose screen alone).
bool AttemptDecided();

// Plays a schedule by taps. Call Advance once as play may begin and then once
// after every frame, with that frame's seconds of play: a tap lands in the
// next frame and lifts in the one after, then its step's seconds pass, then
// the next step is tapped. Play stops early once the attempt is decided.
class SolutionPlayer {
public:
    enum class State { PLAYING, DONE, FAILED };

    // Taps in `scene`, which must outlive the player; `name` opens every
    // message ("stage 9", a file name).
    SolutionPlayer(zv::Scene& scene, Solution solution, std::string name);

    State Advance(double frameSeconds);
    State state() const { return state_; }
    // Why play stopped (FAILED): the step that could not be tapped and why.
    const std::string& error() const { return error_; }
    // The first tap that changed nothing (its electromagnet kept its state, or
    // the shutdown had no use left); play goes on after one.
    const std::string& missed() const { return missed_; }
    // Steps tapped so far.
    int taps() const { return taps_; }
    // A step's electromagnet was not inside the window (play stopped there).
    bool offScreen() const { return offScreen_; }
    const Solution& solution() const { return solution_; }

private:
    std::string StepName(size_t index) const;
    bool TapNext();
    void CheckLastTap();

    zv::Scene& scene_;
    Solution solution_;
    std::string name_;
    State state_ = State::PLAYING;
    std::string error_;
    std::string missed_;
    size_t next_ = 0;
    int taps_ = 0;
    bool offScreen_ = false;
    // Frames left to deliver the last tap, then the play time since.
    int delivering_ = 0;
    double waited_ = 0.0;
    bool tapped_ = false;
    bool magnetWasOn_ = false;
    int shutdownsBefore_ = 0;
};

}  // namespace game
