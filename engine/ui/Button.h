// SPDX-License-Identifier: MIT
// A pressable widget. A press that lands on this button's object or on a
// descendant (the topmost raycast target, e.g. its Image or an icon inside
// it) and is released over the same button clicks it, once.
//
// Listeners come from code (AddListener) or from a template, by name:
//   { "type": "Button", "onClickTarget": { "ref": "." },
//     "onClickOperation": "Pause", "onClickArgument": "" }
// calls the registered operation "Pause" on every component of the target
// object that has one. Code listeners run first, in the order added.
//
// While pressed or not interactable the target graphic (the Image on this
// object unless set) is tinted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace zv {

class Button : public Component {
public:
    bool interactable = true;
    // Whether the keyboard and pad focus can rest on it (UIFocus).
    bool focusable = true;
    // Controls of a higher priority take the focus first when a screen comes.
    int focusPriority = 0;
    Ref<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    std::vector<std::function<void()>> onClick;
    Ref<GameObject> onClickTarget;
    std::string onClickOperation;
    std::string onClickArgument;

    void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    void RemoveAllListeners() { onClick.clear(); }

    // Runs the listeners as a click would (also when not interactable: the
    // caller decides).
    void Click();

    bool pressed() const { return pressed_; }
    // Whether a press can start or finish a click now.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

    void Awake() override;
    void OnDisable() override;

    // The input system's calls.
    void SetPressed(bool value);
    // Recomputes the target graphic's tint from the current state.
    void RefreshTint();

private:
    bool pressed_ = false;
};

}  // namespace zv
