// SPDX-License-Identifier: MIT
// The level designer's loop: a stage file from any path, played in the
// window and loaded again whenever the file changes on disk; and a replay of
// a stage's stored solution through taps on the screen, to watch it play.
#pragma once

#include <filesystem>
#include <string>

#include <memory>

#include "engine/core/Component.h"
#include "game/screens/SolutionPlayer.h"

namespace game {

class Stage;

// Watches GameManager::stageFile and reloads the stage when the file's
// modification time changes.
class StageFileWatch : public zv::Component {
public:
    // Seconds of real time between two looks at the file.
    float interval = 0.5f;
    // The level loaded again (its number sets the countdown rule).
    int level = 1;

    void Start() override;
    void Update() override;

private:
    std::filesystem::file_time_type seen_{};
    bool known_ = false;
    float waited_ = 0.0f;
};

// Once the first stage has loaded, presses Play on the main menu and plays
// the stored solution of `file` through SolutionPlayer: each step tapped
// where a player taps it, then its seconds of play. Says in one line whether
// the stage was won, or which step could not be played and why.
class SolutionReplay : public zv::Component {
public:
    enum class Outcome { PENDING, WON, NOT_WON };

    // The stage file whose solution is played.
    std::string file;
    // What its lines call the stage ("stage 9", the file's name).
    std::string name;
    // Ends the program once the outcome's screen is up (a headless run), or
    // at once when the replay cannot go on.
    bool quitAtOutcome = false;

    void Start() override;
    void Update() override;
    Outcome outcome() const { return outcome_; }
    // Plays on at the end of each frame (called by the scene's replay clock).
    void FrameEnded();

private:
    void Finish(Outcome outcome);
    std::string Name() const;

    std::unique_ptr<SolutionPlayer> player_;
    Outcome outcome_ = Outcome::PENDING;
    double pressAt_ = 0.0;
    bool missReported_ = false;
};

}  // namespace game
