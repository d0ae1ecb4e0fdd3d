// SPDX-License-Identifier: MIT
// The lose screen: after a time-out it offers extra time (the same attempt
// goes on with 15 s), after a bomb loss a bomb-free restart, each for a
// rewarded video; without a video, or once the extra time of the attempt is
// used, only a plain retry.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
}  // namespace zv

namespace game {

class UILose : public Screen {
public:
    static constexpr float EXTRA_TIME_SECONDS = 15.0f;

    zv::Ref<zv::Button> extraTime;
    zv::Ref<zv::Button> noBomb;
    zv::Ref<zv::Button> noThanks;
    zv::Ref<zv::Button> retryAfterAds;
    zv::Ref<zv::Animator> anim;
    bool isExtraTime = true;
    // What ended the attempt, shown above the offer: one sign for running out
    // of time (or shutdowns), one for a bomb in the finish.
    zv::Ref<zv::GameObject> timeOutSign;
    zv::Ref<zv::GameObject> bombSign;

    void Init() override;
    void ResetUILose();
    // What every retry from this screen resets first: the extra-time offer
    // comes back and no character counts as arrived.
    void ResetAttempt();

private:
    void ExtraTime();
    void NoBomb();
    void NoThanks();
    void ExtraTimeEarned();
    void NoBombEarned();
};

}  // namespace game
