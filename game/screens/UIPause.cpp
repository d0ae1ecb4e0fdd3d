// SPDX-License-Identifier: MIT
#include "game/screens/UIPause.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/UIManager.h"

namespace game {

// Ends a pause along one of two paths, both of which set the time scale back to 1. Init ties each
// button to its path: Resume hands the exit animation to the UI manager's transition, while Home
// plays it in a routine of its own and then asks for a fade to the main menu.
void UIPause::Init() {
    if (resume)
        resume->AddListener([this] { Resume(); });
    if (home)
        home->AddListener([this] { Home(); });
}

void UIPause::Resume() {
    ButtonFeedback(SFX::ACCEPT);
    if (UIManager* ui = UIManager::Instance())
        ui->UITransition(anim, "Exit", &gameObject(), UISTATE::GAMEPLAY, UIManager::SCREEN_EXIT_SECONDS);
    zv::Time::timeScale = 1.0f;
}

void UIPause::Home() {
    ButtonFeedback(SFX::DECLINE);
    StartRoutine(HomeRoutine());
}

zv::Routine UIPause::HomeRoutine() {
    if (anim)
        anim->Play("Exit");
    // Waits in real time because a scaled wait would not advance while the time scale is 0.
    co_await zv::WaitForSecondsRealtime{HOME_EXIT_SECONDS};
    if (UIManager* ui = UIManager::Instance())
        ui->FadeTransition(UISTATE::MAINMENU);
    // Restored only after the wait, so the stage stays frozen while the exit plays.
    zv::Time::timeScale = 1.0f;
}

void UIPause::ActiveObj() {
    gameObject().SetActive(true);
}

void UIPause::InactiveObj() {
    gameObject().SetActive(false);
}

ZV_REGISTER_TYPE(UIPause) {
    type.Field("resume", &UIPause::resume)
        .Field("home", &UIPause::home)
        .Field("anim", &UIPause::anim)
        .Operation("Resume", &UIPause::Resume)
        .Operation("Home", &UIPause::Home)
        .Operation("ActiveObj", &UIPause::ActiveObj)
        .Operation("InactiveObj", &UIPause::InactiveObj);
}

}  // namespace game
