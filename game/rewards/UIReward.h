// SPDX-License-Identifier: MIT
// The mystery-box reward screen, shown instead of the win screen on every
// fourth win: a plain claim of the level's coins, or 100 coins more for a
// rewarded video. Either way the next level starts through a fade.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
class Text;
}  // namespace zv

namespace game {

class UIReward : public Screen {
public:
    static constexpr int BOX_COINS = 100;

    zv::Ref<zv::Button> next;
    zv::Ref<zv::Button> claimAds;
    zv::Ref<zv::Text> text_Claim;
    zv::Ref<zv::Animator> giftBox;
    zv::Ref<zv::Animator> coinAnim;
    zv::Ref<zv::Animator> coinAnim1;
    zv::Ref<zv::Text> text_Timer;
    zv::Ref<zv::Text> text_Claim1X;

    void Init() override;
    void ResetUIWin();
    void Entered() override { ResetUIWin(); }
    // The box has opened: the advert claim's coins come out of it.
    void PlayCoinAnim();
    // The advert claim's coins have come in: pay them all and move on.
    void ClaimItem();
    // The plain claim's flight has ended: pay its last share and move on.
    void ClaimItem1();
    // True once a choice has locked the buttons and the payout is under way.
    bool IsPayingOut() const override;

private:
    void Claim();
    void ClaimEarned();
    void Next();
    void Lock();

    // Set by the choice of this visit once its payment has been made.
    bool paid_ = false;
};

}  // namespace game
