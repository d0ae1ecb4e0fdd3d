// SPDX-License-Identifier: MIT
// The win screen (three wins out of four): the time left, the coins earned,
// the progress towards the next mystery box, a plain claim and a bonus
// claim (double or triple coins for a rewarded video, alternating by how
// the last visit ended). Whichever way the player continues, the coins are
// paid and the next level starts through a fade.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/screens/Screen.h"

namespace zv {
class Animator;
class Button;
class Image;
class Text;
}  // namespace zv

namespace game {

class UIWin : public Screen {
public:
    zv::Ref<zv::Button> claim2X;
    zv::Ref<zv::Button> claim3X;
    zv::Ref<zv::Button> next;
    zv::Ref<zv::Text> text_Complete;
    zv::Ref<zv::Text> text_Coins;
    zv::Ref<zv::Text> text_Claim;
    zv::Ref<zv::Text> text_Timer;
    zv::Ref<zv::Animator> coinAnim;
    zv::Ref<zv::Text> text_progress;
    zv::Ref<zv::Image> fillBox;
    zv::Ref<zv::Text> text_Claim2x;
    zv::Ref<zv::Text> text_Claim3x;
    bool isTripleAds = false;

    void Init() override;
    void ResetUIWin();
    void Entered() override { ResetUIWin(); }
    void CheckGiftCounter();
    void MysteryBoxProgress();
    void ClaimItem();
    // True once a choice has locked the buttons and the payout is under way.
    bool IsPayingOut() const override;

private:
    void Claim2X();
    void Claim3X();
    void Next();
    void ClaimEarned(int factor);
    // The coin holder's "CoinHolder" starts the flight that pays `tempCoins`.
    void PlayCoinFlight();
    zv::Routine ProgressRoutine();
    void LockButtons();

    // Set once this visit has handed over to the next level.
    bool claimed_ = false;
};

}  // namespace game
