// SPDX-License-Identifier: MIT
#include "engine/ui/Button.h"

#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/resources/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIInputSystem.h"

namespace zv {

// Shows the button's state as a tint on its target graphic and turns clicks into calls. Awake
// joins the scene's UIInputSystem, whose presses arrive through SetPressed, and pressed_ feeds
// RefreshTint. The public fields do not refresh the tint when written, so code that changes
// interactable or a colour at run time calls RefreshTint afterwards. Click runs the code listeners
// first, then looks up the named operation through the TypeRegistry.
void Button::Awake() {
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
    gameObject().scene().GetSystem<UIInputSystem>().AddButton(this);
    RefreshTint();
}

// Drops a held press, so the button does not come back still pressed when it is enabled again.
void Button::OnDisable() {
    SetPressed(false);
}

void Button::SetPressed(bool value) {
    pressed_ = value;
    RefreshTint();
}

void Button::RefreshTint() {
    Graphic* graphic = targetGraphic.Get();
    if (!graphic)
        return;
    // Disabled is tested first and so wins over pressed.
    if (!interactable || !enabled()) {
        graphic->tint = disabledColor;
    } else if (pressed_) {
        graphic->tint = pressedColor;
    } else {
        graphic->tint = normalColor;
    }
}

void Button::Click() {
    // A listener may add or clear listeners (a screen rewiring itself).
    auto listeners = onClick;
    for (auto& listener : listeners) {
        if (listener)
            listener();
    }
    if (onClickOperation.empty())
        return;
    GameObject* target = onClickTarget.Get();
    if (!target) {
        Log::Warning("Button ", gameObject().name, ": no target object for operation \"", onClickOperation,
                     "\"");
        return;
    }
    OperationArg arg;
    arg.text = onClickArgument;
    // Text that is not a number gives 0. "2.7" reaches a float operation as 2.7, an int one as 2
    // and a bool one as true, while "true" reads as 0, hence false.
    arg.number = std::strtof(onClickArgument.c_str(), nullptr);
    // An operation may destroy components or change the target's list, so the loop walks a copy of
    // Refs and checks each one just before its call.
    std::vector<Ref<Component>> components;
    for (auto& c : target->components())
        components.emplace_back(c.get());
    bool called = false;
    for (auto& ref : components) {
        if (Component* c = ref.Get(); c && !c->IsDestroying()) {
            // Invoke stands left of ||, so later components are still called after one has
            // succeeded.
            called = TypeRegistry::Get().Invoke(*c, onClickOperation, arg) || called;
        }
    }
    if (!called) {
        Log::Warning("Button ", gameObject().name, ": no component of ", target->name, " has an operation \"",
                     onClickOperation, "\"");
    }
}

ZV_REGISTER_TYPE(Button) {
    type.Field("interactable", &Button::interactable)
        .Field("focusable", &Button::focusable)
        .Field("focusPriority", &Button::focusPriority)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClickTarget", &Button::onClickTarget)
        .Field("onClickOperation", &Button::onClickOperation)
        .Field("onClickArgument", &Button::onClickArgument);
}

}  // namespace zv
