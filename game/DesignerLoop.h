// SPDX-License-Identifier: MIT
// The level designer's loop: a stage file from any path, played in the
// window and loaded again whenever the file changes on disk; and a replay of
// a stage's stored solution through taps on the screen, to watch it play.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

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

// Once the first stage has loaded, presses Play on the main menu and taps the stored "solution" of its file
// ([[electromagnet, seconds], ...]) on the electromagnets' screen points:
// each tap, then its seconds of play.
class SolutionReplay : public zv::Component {
public:
    // The stage file whose solution is played.
    std::string file;

    void Update() override;

private:
    bool Read();

    nlohmann::json steps_;
    bool read_ = false;
    bool started_ = false;
    double pressAt_ = 0.0;
    size_t next_ = 0;
    double waitUntil_ = 0.0;
};

}  // namespace game
