// SPDX-License-Identifier: MIT
#include "game/screens/UILeaveConfirm.h"

#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/data/Quarvel.h"
#include "game/screens/ScreenFeedback.h"
#include "game/screens/UIManager.h"

namespace game {

// The handlers capture a bare this, so the dialog has to outlive its buttons' listeners. A button
// left unset is skipped.
void UILeaveConfirm::Init() {
    if (yes)
        yes->AddListener([this] { Yes(); });
    if (no)
        no->AddListener([this] { No(); });
}

void UILeaveConfirm::Yes() {
    ButtonFeedback(SFX::ACCEPT);
    Quarvel::Log("Leaving the game");
    if (zv::Engine* engine = zv::Engine::Current())
        engine->RequestQuit();
}

void UILeaveConfirm::No() {
    ButtonFeedback(SFX::DECLINE);
    // The switch also closes this dialog: its row in the screen table is marked hidden, so
    // SetUIState deactivates it. The back key takes a longer way and plays "Exit" first.
    if (UIManager* ui = UIManager::Instance())
        ui->SetUIState(UISTATE::MAINMENU);
}

void UILeaveConfirm::SetAnim(const std::string& name) {
    // Activation comes before Play because the dialog is normally inactive: Preload and each state
    // change switch it off.
    if (!gameObject().activeSelf())
        gameObject().SetActive(true);
    if (anim)
        anim->Play(name);
}

void UILeaveConfirm::InactiveObj() {
    gameObject().SetActive(false);
}

ZV_REGISTER_TYPE(UILeaveConfirm) {
    type.Field("yes", &UILeaveConfirm::yes)
        .Field("no", &UILeaveConfirm::no)
        .Field("anim", &UILeaveConfirm::anim)
        .Operation("Yes", &UILeaveConfirm::Yes)
        .Operation("No", &UILeaveConfirm::No)
        .Operation("SetAnim", &UILeaveConfirm::SetAnim)
        .Operation("InactiveObj", &UILeaveConfirm::InactiveObj);
}

}  // namespace game
