// SPDX-License-Identifier: MIT
// Plays one stage headless on the real engine, the way a player would: the
// real gameplay scene and loader, taps on the screen point over an
// electromagnet, the real solver and Bullet. Shared by zorvane-verify,
// zorvane-solve, their tests and benchmarks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "game/screens/SolutionPlayer.h"

namespace zv {
class Engine;
class GameObject;
}  // namespace zv
namespace game {
class GameManager;
class UIManager;
class ElectroMagnet;
class RootObject;
}  // namespace game

namespace stagelab {

// One step of a touch schedule: tap electromagnet `magnet` (index in scene
// order) or the shutdown button, then let `wait` seconds of play pass; the
// form stored with each stage as its solution. Played by game::SolutionPlayer.
using Step = game::SolutionStep;
using Schedule = game::Solution;

enum class Outcome { Win, Lose, Timeout };
const char* OutcomeName(Outcome o);

struct RunResult {
    Outcome outcome = Outcome::Timeout;
    bool bombFinished = false;  // a bomb reached the finish
    float timeLeft = 0.0f;      // countdown left at the outcome
    int coins = 0;              // coins collected (10 each)
    int frames = 0;             // frames from the start of play to the outcome
    double seconds = 0.0;       // play time to the outcome
    int taps = 0;               // taps made
    bool offScreen = false;     // a step's electromagnet was not inside the window (play stopped there)
    bool tapMissed = false;     // a tap did not switch its electromagnet (or the shutdown did nothing)
    std::string missed;         // which tap that was
    std::string error;          // the stage could not be played (load failed, a step no player could tap)
};

// A run's result as JSON and back (results cross from forked processes).
nlohmann::json ResultJson(const RunResult& r);
RunResult ResultFrom(const nlohmann::json& j);

struct RunOptions {
    // Longest play after the last tap (or from the start without taps);
    // the countdown, when it runs, ends play earlier.
    double maxSeconds = 120.0;
    // Stop once every character and bomb has stood still for a second
    // (within 0.01 m, and slower than 0.05 m/s at each check) with the
    // electromagnets unchanged: nothing can move any more.
    bool stopAtRest = true;
    // Called after every frame of the play, taps and all (a trace reads the
    // bodies here); the play's timing is the same with or without it.
    std::function<void()> afterFrame;
};

// Schedule from the stored form ([[magnet, seconds], ...], or a document
// with that array as its "solution"); nullopt when the text is not that.
std::optional<Schedule> ParseSchedule(const std::string& json, std::string& error);
std::string ScheduleJson(const Schedule& s);

// A loaded stage in its own headless engine.
class StageRun {
public:
    // `assets`: the asset folder (empty: the default one). `level`: the stage
    // number played.
    StageRun(const std::string& assets, int level);
    ~StageRun();
    StageRun(const StageRun&) = delete;
    StageRun& operator=(const StageRun&) = delete;

    // Loads the stage; false with error() set when it did not load. The
    // same as Boot() and then LoadLevel().
    bool Load();
    // The part of a load no stage changes: the engine, the gameplay scene and
    // its screens. A process forked after it starts exactly where a fresh
    // load would stand before choosing its stage.
    bool Boot();
    // Loads stage `level` into the booted engine (once per engine).
    bool LoadLevel();
    void SetLevel(int level) { level_ = level; }
    int level() const { return level_; }
    const std::string& error() const { return error_; }

    int MagnetCount() const;
    // The screen point (pixels, bottom-left origin) over the electromagnet's
    // body, and whether it lies inside the window.
    glm::vec2 ScreenPointOf(int magnet) const;
    bool OnScreen(int magnet) const;
    // Taps the electromagnet on screen and runs the frames that deliver the tap.
    void Tap(int magnet);
    // Taps the gameplay screen's shutdown button; false when a player could
    // not (hidden, outside the window or covered).
    bool TapShutdown();
    bool MagnetOn(int magnet) const;
    void Frame();
    // Runs frames until `seconds` more of play have passed or the outcome is decided.
    void Play(double seconds);

    bool Decided() const;
    bool Won() const;
    bool Lost() const;
    bool BombFinished() const;
    bool TimerRunning() const;
    float TimeLeft() const;
    int Coins() const;
    int Frames() const { return frames_; }
    double Seconds() const { return seconds_; }
    // Positions of every character and bomb, in list order.
    std::vector<glm::vec3> BodyPositions() const;
    // Velocities of every character and bomb, in the same order.
    std::vector<glm::vec3> BodyVelocities() const;
    // Whether each character and bomb has reached the finish, in the same order.
    std::vector<bool> BodiesFinished() const;
    // Where the finish zones are.
    std::vector<glm::vec3> FinishPositions() const;
    // Uses of the shutdown button left.
    int ShutdownsLeft() const;
    // The stage's time limit (0 on level 1, where the countdown never runs).
    float TimeLimit() const;
    int Characters() const;
    int Bombs() const;
    // Portals in the loaded stage.
    int Portals() const;

    // Takes every bomb off the course (the stage as it would play without
    // them); returns how many there were.
    int RemoveBombs();

    // Plays a whole schedule and then on, as RunOptions says.
    RunResult Run(const Schedule& schedule, const RunOptions& options = {});

private:
    // A character (its skin) or a bomb, with its marker.
    struct Body {
        zv::GameObject* object;
        game::RootObject* ro;
    };
    // Every character with a skin, then every bomb: the order of the
    // Body... lists above.
    std::vector<Body> Bodies() const;
    std::vector<game::ElectroMagnet*> Electros() const;

    std::string assets_;
    int level_;
    std::string dataDir_;
    std::string previousAssets_;  // the process's asset folder before this run
    std::unique_ptr<zv::Engine> engine_;
    game::GameManager* gm_ = nullptr;
    game::UIManager* ui_ = nullptr;
    std::string error_;
    int frames_ = 0;
    double seconds_ = 0.0;
    int coinsSeen_ = 0;
    mutable std::vector<game::ElectroMagnet*> electros_;
    mutable std::vector<glm::vec3> finishes_;
};

// Plays `schedule` on stage `level` in a fresh engine.
RunResult PlayStage(const std::string& assets, int level, const Schedule& schedule,
                    const RunOptions& options = {});

}  // namespace stagelab
