// SPDX-License-Identifier: MIT
#include "game/screens/GameEvents.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/ScreenServices.h"
#include "game/screens/UIManager.h"
#include "game/screens/UISetting.h"

namespace game {

// Shows and flips the two switches kept in the player record. Enabling the screen runs Load, which
// draws both toggles from the record without changing it. The handlers attached by Init flip a
// value, save the record, redraw the toggle and report the new value as a game event. Confirm
// plays the exit and goes to the main menu.
void UISetting::OnEnable() {
    Load();
}

void UISetting::Init() {
    if (sound)
        sound->AddListener([this] { Sound(); });
    if (vibrate)
        vibrate->AddListener([this] { Vibrate(); });
    if (confirm)
        confirm->AddListener([this] { Confirm(); });
}

void UISetting::ShowToggle(const zv::Ref<zv::Animator>& toggle, bool on) {
    if (toggle)
        toggle->Play(on ? "YesButton" : "NoButton");
}

// Without a UI manager there is no record to read, so the toggles keep their present look.
void UISetting::Load() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    ShowToggle(anim_Sound, ui->userData.sound);
    if (SoundManager* manager = SoundManager::Instance())
        manager->MuteSound(ui->userData.sound);
    ShowToggle(anim_Vibrate, ui->userData.vibrate);
}

void UISetting::Sound() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    // Qualified because inside this class plain Vibrate names the member, which takes no argument
    // and hides the free function.
    game::Vibrate(50);
    ui->userData.sound = !ui->userData.sound;
    // Saved at once: a switch that came back after a restart would be a lost setting.
    ui->userData.Save();
    ShowToggle(anim_Sound, ui->userData.sound);
    PlaySound(SFX::ACCEPT);
    if (SoundManager* manager = SoundManager::Instance())
        manager->MuteSound(ui->userData.sound);
    GameEvents::Sound(ui->userData.sound);
}

void UISetting::Vibrate() {
    UIManager* ui = UIManager::Instance();
    if (!ui)
        return;
    PlaySound(SFX::ACCEPT);
    // Everything below reads the flipped value: a switch that was true is saved, drawn and
    // reported as false.
    ui->userData.vibrate = !ui->userData.vibrate;
    ui->userData.Save();
    ShowToggle(anim_Vibrate, ui->userData.vibrate);
    game::Vibrate(50);
    GameEvents::Vibration(ui->userData.vibrate);
}

void UISetting::Confirm() {
    ButtonFeedback(SFX::ACCEPT);
    if (UIManager* ui = UIManager::Instance())
        ui->UITransition(anim, "Exit", &gameObject(), UISTATE::MAINMENU, UIManager::DIALOG_EXIT_SECONDS);
}

ZV_REGISTER_TYPE(UISetting) {
    type.Field("sound", &UISetting::sound)
        .Field("vibrate", &UISetting::vibrate)
        .Field("confirm", &UISetting::confirm)
        .Field("anim_Sound", &UISetting::anim_Sound)
        .Field("anim_Vibrate", &UISetting::anim_Vibrate)
        .Field("anim", &UISetting::anim)
        .Operation("Load", &UISetting::Load);
}

}  // namespace game
