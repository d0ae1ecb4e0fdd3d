// SPDX-License-Identifier: MIT
#include "game/screens/UILoading.h"

#include "engine/anim/Animator.h"
#include "engine/core/Catalogue.h"
#include "engine/core/Scene.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace game {

void UILoading::Start() {
    StartRoutine(LabelRoutine());
}

zv::Routine UILoading::LabelRoutine() {
    // "Loading" with no dot to three, one step at a time.
    for (;;) {
        // One full cycle is four texts of 0.5 s, so 2 s; the count runs from 0 to 3 dots and
        // starts over.
        for (size_t dots = 0; dots <= 3; ++dots) {
            // This wait is the endless loop's only suspension point; without it the loop would
            // never hand control back. The first change of text comes 0.5 s after Start.
            co_await zv::WaitForSeconds{STEP_SECONDS};
            if (text_Loading)
                text_Loading->text = zv::Tr("Loading") + std::string(dots, '.');
        }
    }
}

void UILoading::StartAnimationExit() {
    // With an animator the end of "Exit" calls AnimationFinish. Without one nothing would, so the
    // screen is destroyed at once.
    if (anim)
        anim->Play("Exit");
    else
        AnimationFinish();
}

void UILoading::AnimationFinish() {
    zv::Destroy(&gameObject());
}

ZV_REGISTER_TYPE(UILoading) {
    type.Field("anim", &UILoading::anim)
        .Field("text_Loading", &UILoading::text_Loading)
        .Operation("StartAnimationExit", &UILoading::StartAnimationExit)
        .Operation("AnimationFinish", &UILoading::AnimationFinish);
}

}  // namespace game
