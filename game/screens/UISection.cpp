// SPDX-License-Identifier: MIT
#include "game/screens/UISection.h"

#include "engine/anim/Animator.h"
#include "engine/resources/TypeRegistry.h"

namespace game {

// Shows one section of a bar by switching its body on and playing animations by name; a part that
// is not set is skipped.
void UISection::PlaySection(const std::string& s) {
    if (obj)
        obj->SetActive(true);
    // fill is only the fallback: without a section animator the name is ignored and the filled
    // look appears instead.
    if (section)
        section->Play(s);
    else if (fill)
        fill->SetActive(true);
}

void UISection::PlayPanelAnim(const std::string& s) {
    if (panelAnim)
        panelAnim->Play(s);
}

void UISection::ActiveObj() {
    if (obj)
        obj->SetActive(true);
}

void UISection::InactiveObj() {
    if (obj)
        obj->SetActive(false);
}

ZV_REGISTER_TYPE(UISection) {
    type.Field("obj", &UISection::obj)
        .Field("section", &UISection::section)
        .Field("panelAnim", &UISection::panelAnim)
        .Field("fill", &UISection::fill);
}

}  // namespace game
