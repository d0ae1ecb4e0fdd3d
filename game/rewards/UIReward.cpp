// SPDX-License-Identifier: MIT
#include "game/data/CoinMath.h"

#include "engine/anim/Animator.h"
#include "engine/core/Catalogue.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/ResourceManager.h"
#include "game/rewards/CoinParticle.h"
#include "game/rewards/UIReward.h"
#include "game/screens/GameEvents.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

namespace game {

void UIReward::Init() {
    if (next)
        next->AddListener([this] { Next(); });
    if (claimAds)
        claimAds->AddListener([this] { Claim(); });
}

// Prepares every visit: fills the labels from the level's coins, then reopens the choice. It must
// run before either button is used, since paid_ and the locked buttons are left over from the last
// visit.
void UIReward::ResetUIWin() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    if (text_Timer && ui->uiGameplay)
        text_Timer->text = ui->uiGameplay->SetTextInResult();
    if (text_Claim)
        text_Claim->text =
            zv::Format(zv::Tr("Claim \n{} Coins"), {std::to_string(SumCoins(ui->tempCoins, BOX_COINS))});
    // A level that earned nothing still offers 10 coins, which Next pays as ten shares of 1.
    if (text_Claim1X)
        text_Claim1X->text =
            zv::Format(zv::Tr("Claim: {} Coins"), {std::to_string(ui->tempCoins == 0 ? 10 : ui->tempCoins)});
    if (text_Timer)
        text_Timer->gameObject().SetActive(ui->Level() != 1);
    paid_ = false;
    if (claimAds)
        claimAds->interactable = true;
    if (next)
        next->interactable = true;
    // Replaces the value set above: the advert button is usable only if a video is ready now.
    if (claimAds)
        claimAds->interactable = ScreenServices::Get().IsRewardedVideoReady();
}

void UIReward::Claim() {
    // The count is read before the video is requested, so the click event reports the level's own
    // coins even if a callback has changed them by then.
    UIManager* ui = UIManager::Instance();
    int coins = ui ? ui->tempCoins : 0;
    // The buttons are not locked while the video runs. Both callbacks test IsPayingOut, so
    // whichever choice comes first is the one that pays.
    ScreenServices::Get().ShowRewardedVideo([this] { ClaimEarned(); }, [this] { Next(); });
    GameEvents::ClickClaimReward(coins);
}

void UIReward::ClaimEarned() {
    UIManager* ui = UIManager::Instance();
    // A reward that arrives once a choice has been made pays nothing more.
    if (!ui || IsPayingOut())
        return;
    ButtonFeedback(SFX::ACCEPT);
    // Raises the attempt's coins before the event below reports them: 50 becomes 150. ClaimItem
    // later pays that sum in one go, without splitting it into shares.
    ui->attempt.AddCoins(BOX_COINS);
    if (giftBox)
        giftBox->Play("OpenBox");
    Lock();
    GameEvents::SuccessClaimReward(ui->tempCoins);
}

void UIReward::PlayCoinAnim() {
    if (!coinAnim)
        return;
    coinAnim->gameObject().SetActive(true);
    coinAnim->SetEnabled(true);
    coinAnim->Play("EnterCoin");
}

// The end of the advert claim, reached from the box's animation through PlayCoinAnim and
// CoinParticle::ClaimReward. The paid_ test makes a repeated call harmless to the balance.
void UIReward::ClaimItem() {
    UIManager* ui = UIManager::Instance();
    if (!ui || paid_)
        return;
    paid_ = true;
    Vibrate(50);
    ui->AddCoins();
    ui->FadeTransition(UISTATE::GAMEPLAY);
    if (ui->uiCoin)
        ui->uiCoin->SetAnim("Exit");
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->SetTheme();
}

void UIReward::Next() {
    UIManager* ui = UIManager::Instance();
    if (!ui || IsPayingOut())
        return;
    ButtonFeedback(SFX::ACCEPT);
    // One share per flying coin: ten of them pay the level's coins, or 10.
    ui->attempt.SetCoins(ui->tempCoins == 0 ? 1 : ui->tempCoins / 10);
    // The holder is shown before BeginPayout is called, because being enabled resets a
    // CoinParticle and would wipe the pending payout.
    if (coinAnim)
        coinAnim->gameObject().SetActive(true);
    if (coinAnim1) {
        coinAnim1->SetEnabled(true);
        coinAnim1->Play("CoinHolder1");
        if (auto* holder = coinAnim1->GetComponent<CoinParticle>())
            holder->BeginPayout(true);
    }
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->SetTheme();
    Lock();
}

void UIReward::ClaimItem1() {
    UIManager* ui = UIManager::Instance();
    if (!ui || paid_)
        return;
    paid_ = true;
    Vibrate(50);
    // Only the last share. With ten coins and a share of 5, nine landings have credited 45 and
    // this adds the final 5.
    ui->CreditCoins(ui->tempCoins);
    if (ui->uiCoin)
        ui->uiCoin->SetTextCoins();
    ui->FadeTransition(UISTATE::GAMEPLAY);
    if (ui->uiCoin)
        ui->uiCoin->SetAnim("Exit");
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->SetTheme();
}

void UIReward::Lock() {
    if (claimAds)
        claimAds->interactable = false;
    if (next)
        next->interactable = false;
}

// The locked next button is itself the record that a choice was made, so changing its interactable
// flag elsewhere also changes whether Next and ClaimEarned will act.
bool UIReward::IsPayingOut() const {
    return next && !next->interactable;
}

ZV_REGISTER_TYPE(UIReward) {
    type.Field("next", &UIReward::next)
        .Field("claimAds", &UIReward::claimAds)
        .Field("text_Claim", &UIReward::text_Claim)
        .Field("giftBox", &UIReward::giftBox)
        .Field("coinAnim", &UIReward::coinAnim)
        .Field("coinAnim1", &UIReward::coinAnim1)
        .Field("text_Timer", &UIReward::text_Timer)
        .Field("text_Claim1X", &UIReward::text_Claim1X)
        .Operation("PlayCoinAnim", &UIReward::PlayCoinAnim)
        .Operation("ClaimItem", &UIReward::ClaimItem)
        .Operation("ClaimItem1", &UIReward::ClaimItem1);
}

}  // namespace game
