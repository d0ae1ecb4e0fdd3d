// SPDX-License-Identifier: MIT
// What the play layer tells the screens about the attempt in play, each
// event named for what happened, and where it finds the attempt. The screen
// controller owns the attempt and answers every event (ending the game,
// losing it, the tutorial's last step, the countdown); it publishes both
// here when it wakes and withdraws them when it goes. With no screen
// controller there is no attempt and the events go unanswered. One per
// scene.
#pragma once

#include <functional>

#include "engine/core/SceneSystem.h"

namespace zv {
class Scene;
}

namespace game {

class Attempt;

class AttemptEvents : public zv::SceneSystem {
public:
    struct Answers {
        std::function<void()> lastCharacterArrived;
        std::function<void()> bombReachedFinish;
        std::function<void()> electromagnetSwitched;
        // A frame of play with the countdown running (not on level 1).
        std::function<void()> countdownFrame;
        // The game manager has taken a new stage's lists and time limit.
        std::function<void()> stageWired;
    };

    // The published events of `scene` (of the active scene); nullptr while none.
    static AttemptEvents* Of(zv::Scene& scene);
    static AttemptEvents* Current();
    // The attempt of the active scene; nullptr while none is published.
    static Attempt* InPlay();

    static void Publish(zv::Scene& scene, Attempt* attempt, Answers answers);
    static void Withdraw(zv::Scene& scene, const Attempt* attempt);

    Attempt& attempt() const { return *attempt_; }

    void LastCharacterArrived() const;
    void BombReachedFinish() const;
    void ElectromagnetSwitched() const;
    void CountdownFrame() const;
    void StageWired() const;

private:
    Attempt* attempt_ = nullptr;
    Answers answers_;
};

}  // namespace game
