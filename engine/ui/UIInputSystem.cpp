// SPDX-License-Identifier: MIT
#include "engine/ui/UIInputSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace zv {

// Turns each frame's touches into button presses, releases and clicks. AfterUpdate starts with
// RouteTouches, which resolves a position through ButtonAt, Raycast and SortedCanvases, searching
// canvases and their graphics from last to first. pressedByFinger_ carries an accepted press from
// the frame a touch began to the frame it ends, so both ends of a click can be compared. Focus is
// updated after the touches and tints come last, once both have run.
std::vector<Canvas*> UIInputSystem::SortedCanvases() const {
    Scene* scene = Scene::Active();
    std::vector<Canvas*> out;
    if (!scene)
        return out;
    for (Canvas* canvas : scene->FindObjectsOfType<Canvas>()) {
        if (!canvas->enabled())
            continue;
        // A canvas inside another one is drawn as part of it.
        Transform* parent = canvas->transform().parent();
        if (parent && parent->gameObject().GetComponentInParent<Canvas>())
            continue;
        out.push_back(canvas);
    }
    // Canvases with equal sortingOrder keep the order the scene returned them in. Raycast walks
    // the list backwards, so of two canvases with order 0 the one found later is hit first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

// scratch_ is refilled for each canvas, so its pointers are only good during this search.
Graphic* UIInputSystem::Raycast(glm::vec2 pixel) {
    std::vector<Canvas*> canvases = SortedCanvases();
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        scratch_.clear();
        (*canvas)->CollectGraphics(scratch_);
        for (auto g = scratch_.rbegin(); g != scratch_.rend(); ++g) {
            if (!(*g)->raycastTarget)
                continue;
            RectTransform* rt = (*g)->rectTransform();
            if (rt && rt->ContainsScreenPoint(pixel))
                return *g;
        }
    }
    return nullptr;
}

Button* UIInputSystem::ButtonAt(glm::vec2 pixel) {
    Graphic* hit = Raycast(pixel);
    if (!hit)
        return nullptr;
    // The walk starts at the hit object itself and passes over disabled buttons. A button that is
    // enabled but not interactable still ends it, so callers check IsInteractable themselves.
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        if (auto* button = t->gameObject().GetComponent<Button>(); button && button->enabled())
            return button;
    }
    return nullptr;
}

void UIInputSystem::AddButton(Button* button) {
    buttons_.emplace_back(button);
}

void UIInputSystem::RouteTouches() {
    const auto& touches = Input::touches();
    for (const Touch& touch : touches) {
        if (touch.phase == TouchPhase::BEGAN) {
            auto old = pressedByFinger_.find(touch.fingerId);
            // A finger id that begins again while still recorded releases its old button without a
            // click; otherwise that button would stay pressed once the entry is replaced.
            if (old != pressedByFinger_.end()) {
                if (Button* b = old->second.Get())
                    b->SetPressed(false);
                pressedByFinger_.erase(old);
            }
            Button* button = ButtonAt(touch.position);
            if (button && button->IsInteractable()) {
                button->SetPressed(true);
                pressedByFinger_[touch.fingerId] = button;
            }
        } else if (touch.phase == TouchPhase::ENDED || touch.phase == TouchPhase::CANCELED) {
            auto it = pressedByFinger_.find(touch.fingerId);
            if (it == pressedByFinger_.end())
                continue;
            // Copied out because erase invalidates the iterator, and the entry is gone before
            // Click runs.
            Ref<Button> pressed = it->second;
            pressedByFinger_.erase(it);
            Button* button = pressed.Get();
            if (!button)
                continue;
            button->SetPressed(false);
            // Sliding off before lifting, or a button that stopped being interactable while held,
            // gives a release without a click.
            if (touch.phase == TouchPhase::ENDED && button->IsInteractable() &&
                ButtonAt(touch.position) == button) {
                button->Click();
            }
        }
    }
    // Fingers that vanished without ending (input reset) release their buttons.
    for (auto it = pressedByFinger_.begin(); it != pressedByFinger_.end();) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [&](const Touch& t) { return t.fingerId == it->first; });
        if (present) {
            ++it;
            continue;
        }
        if (Button* b = it->second.Get())
            b->SetPressed(false);
        it = pressedByFinger_.erase(it);
    }
}

void UIInputSystem::AfterUpdate() {
    RouteTouches();
    focus_->Update();
    // Dead references must go first, since the loop below dereferences each one unchecked.
    std::erase_if(buttons_, [](const Ref<Button>& b) { return !b; });
    for (auto& ref : buttons_)
        ref->RefreshTint();
}

}  // namespace zv
