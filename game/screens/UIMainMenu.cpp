// SPDX-License-Identifier: MIT
#include "game/screens/GameEvents.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UICoin.h"
#include "game/screens/UIMainMenu.h"
#include "game/screens/UIManager.h"

namespace game {

// Connects the three buttons; a missing one is passed over and the others still work.
void UIMainMenu::Init() {
    if (play)
        play->AddListener([this] { Play(); });
    if (skin)
        skin->AddListener([this] { Skin(); });
    if (settings)
        settings->AddListener([this] { Settings(); });
}

void UIMainMenu::Play() {
    ButtonFeedback(SFX::ACCEPT);
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    // The menu stays active until its exit time has passed; then the transition deactivates it and
    // enters GAMEPLAY. No stage is loaded on this path.
    ui->UITransition(anim, "Exit", &gameObject(), UISTATE::GAMEPLAY, UIManager::SCREEN_EXIT_SECONDS);
    if (ui->uiCoin)
        ui->uiCoin->SetAnim("Exit");
    // Reported as soon as the button is pressed, before the transition ends. Restarts report their
    // own start in FadeRoutine once the stage has loaded.
    GameEvents::ProgressionStart(ui->Level());
}

void UIMainMenu::Skin() {
    ButtonFeedback(SFX::ACCEPT);
    // On the way back from the shop, EnterMainMenu plays "Enter" on this same animator to undo the
    // exit.
    if (UIManager* ui = UIManager::Instance())
        ui->UITransition(anim, "Exit", &gameObject(), UISTATE::SHOP, UIManager::SCREEN_EXIT_SECONDS);
}

void UIMainMenu::Settings() {
    ButtonFeedback(SFX::ACCEPT);
    // The state changes directly, with no exit animation: the menu's row is not marked hidden, so
    // it stays up behind the settings.
    if (UIManager* ui = UIManager::Instance())
        ui->SetUIState(UISTATE::SETTING);
}

// EnterMainMenu calls this on every entry, because a win may have raised the level since the label
// was last written.
void UIMainMenu::ResetUIMainMenu() {
    UIManager* ui = UIManager::Instance();
    if (text_Level && ui)
        text_Level->text = ui->LevelLabel();
}

ZV_REGISTER_TYPE(UIMainMenu) {
    type.Field("play", &UIMainMenu::play)
        .Field("skin", &UIMainMenu::skin)
        .Field("settings", &UIMainMenu::settings)
        .Field("text_Level", &UIMainMenu::text_Level)
        .Field("anim", &UIMainMenu::anim)
        .Operation("Play", &UIMainMenu::Play)
        .Operation("Skin", &UIMainMenu::Skin)
        .Operation("Settings", &UIMainMenu::Settings);
}

}  // namespace game
