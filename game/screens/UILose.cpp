// SPDX-License-Identifier: MIT
#include "game/play/GameManager.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/screens/GameEvents.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIGameplay.h"
#include "game/screens/UILose.h"
#include "game/screens/UIManager.h"

namespace game {

namespace {
// Sets a button's whole object active or inactive; an unset button is ignored, so a layout may
// lack some of them.
void Show(const zv::Ref<zv::Button>& button, bool value) {
    if (button)
        button->gameObject().SetActive(value);
}
void CoinExit(UIManager& ui) {
    if (ui.uiCoin)
        ui.uiCoin->SetAnim("Exit");
}
}  // namespace

void UILose::Init() {
    if (extraTime)
        extraTime->AddListener([this] { ExtraTime(); });
    if (noThanks)
        noThanks->AddListener([this] { NoThanks(); });
    // The plain retry and the decline share one handler, so both restart the stage in the same
    // way.
    if (retryAfterAds)
        retryAfterAds->AddListener([this] { NoThanks(); });
    if (noBomb)
        noBomb->AddListener([this] { NoBomb(); });
}

// Picks one of three layouts each time the LOSE state is entered: bomb with a video ready,
// time-out with the extra time unused and a video ready, or the plain retry. LoseGame must have
// stored isBomb before this runs.
void UILose::ResetUILose() {
    GameManager* gm = GameManager::Instance();
    ScreenServices& services = ScreenServices::Get();
    // Read before the plain-retry case below forgets the bomb for the restart.
    const bool bombed = gm && gm->isBomb;
    if (timeOutSign)
        timeOutSign->SetActive(!bombed);
    if (bombSign)
        bombSign->SetActive(bombed);
    if (gm && gm->isBomb && services.IsRewardedVideoReady()) {
        Show(extraTime, false);
        Show(noBomb, true);
        Show(noThanks, true);
        Show(retryAfterAds, false);
    } else if (isExtraTime && services.IsRewardedVideoReady()) {
        Show(extraTime, true);
        Show(noBomb, false);
        Show(noThanks, true);
        Show(retryAfterAds, false);
    } else {
        if (gm)
            gm->isBomb = false;
        // The plain retry starts a new attempt, so the offer is armed again. For example, extra
        // time earned sets the flag false, the next time-out lands here, and the attempt after
        // that can offer it once more.
        isExtraTime = true;
        Show(extraTime, false);
        Show(noBomb, false);
        Show(noThanks, false);
        Show(retryAfterAds, true);
    }
}

// The counter has to be cleared because EnterGameplay, coming from LOSE, ends the game as won when
// kibboWinCounter equals kibboLength.
void UILose::ResetAttempt() {
    isExtraTime = true;
    if (UIManager* ui = UIManager::Instance())
        ui->kibboWinCounter = 0;
}

void UILose::ExtraTime() {
    // NoThanks is the second callback, so a video that does not earn the reward ends in an
    // ordinary restart and not back on this screen.
    ScreenServices::Get().ShowRewardedVideo([this] { ExtraTimeEarned(); }, [this] { NoThanks(); });
    if (UIManager* ui = UIManager::Instance())
        GameEvents::ClickRevive(ui->Level());
}

void UILose::ExtraTimeEarned() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    ButtonFeedback(SFX::ACCEPT);
    // UITransition changes the state without loading a stage, so the attempt goes on where it
    // stopped; the retries use FadeTransition, which loads the level again.
    ui->UITransition(anim, "Exit", &gameObject(), UISTATE::GAMEPLAY, UIManager::SCREEN_EXIT_SECONDS);
    CoinExit(*ui);
    ui->timer = EXTRA_TIME_SECONDS;
    if (ui->uiGameplay)
        ui->uiGameplay->ResetTimer();
    // Makes the next time-out of this attempt fall through to the plain retry. EnterGameplay
    // leaves the flag alone when it comes from LOSE, so the value survives the return to play.
    isExtraTime = false;
    GameEvents::SuccessRevived(ui->Level());
}

void UILose::NoBomb() {
    ScreenServices::Get().ShowRewardedVideo([this] { NoBombEarned(); }, [this] { NoThanks(); });
    if (UIManager* ui = UIManager::Instance()) {
        GameEvents::ClickNoBomb(ui->Level());
    }
}

void UILose::NoBombEarned() {
    ResetAttempt();
    ButtonFeedback(SFX::ACCEPT);
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    ui->FadeTransition(UISTATE::GAMEPLAY);
    CoinExit(*ui);
    GameEvents::SuccessNoBomb(ui->Level());
}

void UILose::NoThanks() {
    ResetAttempt();
    ButtonFeedback(SFX::ACCEPT);
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    ui->FadeTransition(UISTATE::GAMEPLAY);
    CoinExit(*ui);
}

ZV_REGISTER_TYPE(UILose) {
    type.Field("extraTime", &UILose::extraTime)
        .Field("noBomb", &UILose::noBomb)
        .Field("noThanks", &UILose::noThanks)
        .Field("retryAfterAds", &UILose::retryAfterAds)
        .Field("anim", &UILose::anim)
        .Field("timeOutSign", &UILose::timeOutSign)
        .Field("bombSign", &UILose::bombSign);
}

}  // namespace game
