// SPDX-License-Identifier: MIT
#include "game/data/CoinMath.h"

#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/Catalogue.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/ResourceManager.h"
#include "game/rewards/CoinParticle.h"
#include "game/rewards/UIWin.h"
#include "game/screens/GameEvents.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {
// Drives one visit to the win screen, from fresh labels to a single payout. ResetUIWin prepares
// the labels and buttons, then a bonus tap goes through a rewarded video to ClaimEarned, while the
// plain button goes to Next. Both start the coin flight when there are coins, or call ClaimItem
// directly when there are none, and then lock the buttons. That lock is also the state IsPayingOut
// reads, so a late second callback finds the choice already made.
void Show(const zv::Ref<zv::Button>& button, bool value) {
    if (button)
        button->gameObject().SetActive(value);
}
void SetInteractable(const zv::Ref<zv::Button>& button, bool value) {
    if (button)
        button->interactable = value;
}
// Rounds instead of truncating, so a fill that has drifted to 0.2899999 after repeated additions
// still reads 29%.
std::string Percent(float fill, const char* format) {
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(std::lround(fill * 100.0f)));
    return text;
}
}  // namespace

void UIWin::Init() {
    if (claim2X)
        claim2X->AddListener([this] { Claim2X(); });
    if (claim3X)
        claim3X->AddListener([this] { Claim3X(); });
    if (next)
        next->AddListener([this] { Next(); });
}

void UIWin::ResetUIWin() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    // Reopens ClaimItem for this visit; left set, the flag would stop the screen from handing over
    // to the next level.
    claimed_ = false;
    CheckGiftCounter();
    if (text_Timer && ui->uiGameplay)
        text_Timer->text = ui->uiGameplay->SetTextInResult();
    Show(claim3X, false);
    Show(claim2X, false);
    // Has to come before the claim labels are built, because they are worked out from `tempCoins`.
    if (ui->tempCoins == 0)
        ui->attempt.SetCoins(10);
    // Next sets this flag and ClaimEarned clears it, so passing up the bonus brings the triple
    // offer on the next visit and taking it brings back the double.
    if (isTripleAds) {
        Show(claim3X, true);
        if (text_Claim3x)
            text_Claim3x->text =
                zv::Format(zv::Tr("Claim \n{} Coins"), {std::to_string(MultiplyCoins(ui->tempCoins, 3))});
    } else {
        Show(claim2X, true);
        if (text_Claim2x)
            text_Claim2x->text =
                zv::Format(zv::Tr("Claim \n{} Coins"), {std::to_string(MultiplyCoins(ui->tempCoins, 2))});
    }
    if (text_Timer)
        text_Timer->gameObject().SetActive(ui->Level() != 1);
    if (text_Claim)
        text_Claim->text = zv::Format(zv::Tr("Claim {} Coins"), {std::to_string(ui->tempCoins)});
    SetInteractable(claim2X, true);
    SetInteractable(claim3X, true);
    SetInteractable(next, true);
    // The bonus buttons depend on a video being ready, while `next` stays pressable so the player
    // can always continue.
    bool ready = ScreenServices::Get().IsRewardedVideoReady();
    SetInteractable(claim2X, ready);
    SetInteractable(claim3X, ready);
}

void UIWin::CheckGiftCounter() {
    UIManager* ui = UIManager::Instance();
    if (!ui || !fillBox)
        return;
    // A counter of 1 gives an empty bar and 3 gives (3 - 1) * 25 / 100 = 0.5, shown as "50%".
    // MysteryBoxProgress then animates upwards from this value.
    fillBox->fillAmount = static_cast<float>(ui->GiftCounter() - 1) * 25.0f / 100.0f;
    if (text_progress)
        text_progress->text = Percent(fillBox->fillAmount, "%d%%");
}

void UIWin::MysteryBoxProgress() {
    StartRoutine(ProgressRoutine());
}

zv::Routine UIWin::ProgressRoutine() {
    // The label is written before each step, so 26 passes starting at 25% show 25% through 50%,
    // both ends included.
    for (int step = 0; step < 26; ++step) {
        if (fillBox) {
            if (text_progress)
                text_progress->text = Percent(fillBox->fillAmount, "%02d%%");
            fillBox->fillAmount += 0.01f;
        }
        co_await zv::WaitForFixedUpdate{};
    }
}

void UIWin::Claim2X() {
    UIManager* ui = UIManager::Instance();
    // Read before the video is requested, so the click event carries the amount without the bonus
    // even if a callback runs at once.
    int coins = ui ? ui->tempCoins : 0;
    ScreenServices::Get().ShowRewardedVideo([this] { ClaimEarned(2); }, [this] { Next(); });
    GameEvents::ClickClaim2X(coins);
}

void UIWin::Claim3X() {
    UIManager* ui = UIManager::Instance();
    int coins = ui ? ui->tempCoins : 0;
    ScreenServices::Get().ShowRewardedVideo([this] { ClaimEarned(3); }, [this] { Next(); });
    GameEvents::ClickClaim3X(coins);
}

void UIWin::ClaimEarned(int factor) {
    // The screen manager is looked up again here because this runs from a callback, possibly long
    // after the tap.
    UIManager* ui = UIManager::Instance();
    // A reward that arrives once a choice has been made pays nothing more.
    if (!ui || IsPayingOut())
        return;
    ButtonFeedback(SFX::ACCEPT);
    if (ui->tempCoins != 0) {
        PlayCoinFlight();
        ui->attempt.MultiplyCoins(factor);
    } else {
        ClaimItem();
    }
    isTripleAds = false;
    // From here IsPayingOut returns true, which turns away further calls to ClaimEarned and Next.
    LockButtons();
    if (factor == 3)
        GameEvents::SuccessClaim3X(ui->tempCoins);
    else
        GameEvents::SuccessClaim2X(ui->tempCoins);
}

void UIWin::Next() {
    UIManager* ui = UIManager::Instance();
    if (!ui || IsPayingOut())
        return;
    ButtonFeedback(SFX::ACCEPT);
    if (ui->tempCoins != 0)
        PlayCoinFlight();
    else
        ClaimItem();
    isTripleAds = true;
    LockButtons();
}

void UIWin::PlayCoinFlight() {
    if (!coinAnim)
        return;
    coinAnim->SetEnabled(true);
    coinAnim->Play("CoinHolder");
    if (auto* holder = coinAnim->GetComponent<CoinParticle>())
        holder->BeginPayout(false);
}

void UIWin::LockButtons() {
    SetInteractable(claim2X, false);
    SetInteractable(claim3X, false);
    SetInteractable(next, false);
}

void UIWin::ClaimItem() {
    UIManager* ui = UIManager::Instance();
    // ClaimItem can be called directly or by its registered name; the flag lets the fade start
    // once per visit.
    if (!ui || claimed_)
        return;
    claimed_ = true;
    Vibrate(50);
    ui->FadeTransition(UISTATE::GAMEPLAY);
    if (ui->uiCoin)
        ui->uiCoin->SetAnim("Exit");
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->SetTheme();
}

// Without a `next` button there is no lock to read, so the answer is false.
bool UIWin::IsPayingOut() const {
    return next && !next->interactable;
}

ZV_REGISTER_TYPE(UIWin) {
    type.Field("claim2X", &UIWin::claim2X)
        .Field("claim3X", &UIWin::claim3X)
        .Field("next", &UIWin::next)
        .Field("text_Complete", &UIWin::text_Complete)
        .Field("text_Coins", &UIWin::text_Coins)
        .Field("text_Claim", &UIWin::text_Claim)
        .Field("text_Timer", &UIWin::text_Timer)
        .Field("coinAnim", &UIWin::coinAnim)
        .Field("text_progress", &UIWin::text_progress)
        .Field("fillBox", &UIWin::fillBox)
        .Field("text_Claim2x", &UIWin::text_Claim2x)
        .Field("text_Claim3x", &UIWin::text_Claim3x)
        .Operation("MysteryBoxProgress", &UIWin::MysteryBoxProgress)
        .Operation("ClaimItem", &UIWin::ClaimItem);
}

}  // namespace game
