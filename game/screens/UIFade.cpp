// SPDX-License-Identifier: MIT
#include "game/screens/UIFade.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

void UIFade::PlayFade(const std::string& name) {
    // The object is activated first, so the state plays on an active screen. Without an animator
    // the screen still comes up, and it stays until InactiveObj is called.
    ActiveObj();
    if (fade)
        fade->Play(name);
}

void UIFade::ActiveObj() {
    gameObject().SetActive(true);
}

void UIFade::InactiveObj() {
    gameObject().SetActive(false);
}

ZV_REGISTER_TYPE(UIFade) {
    type.Field("fade", &UIFade::fade)
        .Operation("PlayFade", &UIFade::PlayFade)
        .Operation("ActiveObj", &UIFade::ActiveObj)
        .Operation("InactiveObj", &UIFade::InactiveObj);
}

}  // namespace game
