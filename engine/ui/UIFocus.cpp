// SPDX-License-Identifier: MIT
#include "engine/ui/UIFocus.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusTarget.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIInputSystem.h"

namespace zv {

namespace {

// The ring sprite's geometry, in its own pixels: the ring's centre line runs
// RING_INSET in from the edge with this corner radius.
constexpr float SPRITE_CORNER = 64.0f;
constexpr float SPRITE_INSET = 16.0f;

// Written as a negated test so that a NaN side counts as empty, as a zero or negative one does.
bool Empty(const Rect& r) {
    return !(r.width() > 0.0f && r.height() > 0.0f);
}

// Matches the sprite's path exactly against roundSprites; a target graphic that is not an Image,
// or has no sprite, counts as not round.
bool IsRound(const Button& button) {
    const auto* image = dynamic_cast<const Image*>(button.targetGraphic.Get());
    if (!image || !image->sprite)
        return false;
    const std::string& path = image->sprite->path;
    return std::find(UIFocus::roundSprites.begin(), UIFocus::roundSprites.end(), path) !=
           UIFocus::roundSprites.end();
}

}  // namespace

// Sorts indices by height, cuts them into rows, then sorts each row by x. Both sorts are stable,
// so rects with equal centres keep their input order.
std::vector<size_t> LayoutOrder(const std::vector<Rect>& rects) {
    std::vector<size_t> byHeight(rects.size());
    std::iota(byHeight.begin(), byHeight.end(), size_t{0});
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](size_t a, size_t b) { return rects[a].center().y > rects[b].center().y; });
    std::vector<size_t> out;
    out.reserve(rects.size());
    size_t rowStart = 0;
    while (rowStart < byHeight.size()) {
        // Each candidate is compared with the row's highest rect, not its neighbour, so a
        // staircase cannot chain into one row. With heights of 40 and centres at 100, 85 and 70,
        // the second joins (15 < 20) and the third starts a new row (30 >= 20).
        const Rect& first = rects[byHeight[rowStart]];
        size_t rowEnd = rowStart + 1;
        while (rowEnd < byHeight.size()) {
            const Rect& next = rects[byHeight[rowEnd]];
            float apart = first.center().y - next.center().y;
            if (apart >= 0.5f * std::min(first.height(), next.height()))
                break;
            ++rowEnd;
        }
        std::vector<size_t> row(byHeight.begin() + static_cast<std::ptrdiff_t>(rowStart),
                                byHeight.begin() + static_cast<std::ptrdiff_t>(rowEnd));
        std::stable_sort(row.begin(), row.end(),
                         [&](size_t a, size_t b) { return rects[a].center().x < rects[b].center().x; });
        out.insert(out.end(), row.begin(), row.end());
        rowStart = rowEnd;
    }
    return out;
}

Component* UIFocus::Item::control() const {
    if (Button* b = button.Get())
        return b;
    return target.Get();
}

Component* UIFocus::focused() const {
    if (Button* b = focusedButton_.Get())
        return b;
    return focusedTarget_.Get();
}

// Walks canvases and their child screens from the top down, gathering controls until a screen
// covers the window, then sorts everything found into layout order. The scope reported is the
// topmost screen that gave a control, though the items may come from several screens.
std::vector<UIFocus::Item> UIFocus::Collect(GameObject** scopeOut) {
    if (scopeOut)
        *scopeOut = nullptr;
    std::vector<Item> items;
    Scene* scene = input_.scene() ? input_.scene() : Scene::Active();
    if (!scene)
        return items;
    std::vector<FocusTarget*> targets = scene->FindObjectsOfType<FocusTarget>();
    std::vector<Canvas*> canvases = input_.SortedCanvases();
    GameObject* top = nullptr;
    bool covered = false;
    // Both loops test covered only between screens, so the covering screen's own controls are
    // still gathered.
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend() && !covered; ++canvas) {
        if (&(*canvas)->gameObject() == ringObject_.Get())
            continue;
        Rect window = (*canvas)->pixelRect();
        const auto& screens = (*canvas)->transform().children();
        for (auto child = screens.rbegin(); child != screens.rend() && !covered; ++child) {
            GameObject& screen = (*child)->gameObject();
            if (!screen.activeInHierarchy() || screen.IsDestroying())
                continue;
            size_t before = items.size();
            for (Button* button : screen.GetComponentsInChildren<Button>()) {
                if (!button->focusable || !button->IsInteractable())
                    continue;
                auto* rt = button->gameObject().GetComponent<RectTransform>();
                if (!rt)
                    continue;
                Rect rect = rt->GetWorldRect();
                // Only what a tap at its centre would press: nothing under a
                // blocker, another screen or off the window.
                if (Empty(rect) || input_.ButtonAt(rect.center()) != button)
                    continue;
                items.push_back({button, {}, rect, IsRound(*button), button->focusPriority});
            }
            // A target belongs to a screen through its scope reference, not its place in the
            // hierarchy. It gets no ButtonAt test, so IsAvailable has to rule out targets that
            // should not take the focus.
            for (FocusTarget* target : targets) {
                if (target->scope.Get() != &screen || !target->IsAvailable())
                    continue;
                Rect rect = target->screenRect();
                if (!Empty(rect))
                    items.push_back({{}, target, rect, true, target->priority});
            }
            // A screen that adds no control does not become the scope, even if it lies on top.
            if (!top && items.size() > before)
                top = &screen;
            // A screen over the whole window (a dialog's dimmer, a blocker)
            // keeps the focus out of everything under it.
            for (Graphic* graphic : screen.GetComponentsInChildren<Graphic>()) {
                RectTransform* rt = graphic->raycastTarget ? graphic->rectTransform() : nullptr;
                if (!rt)
                    continue;
                Rect rect = rt->GetWorldRect();
                // One pixel of slack on each side absorbs rounding in the layout.
                if (rect.min.x <= window.min.x + 1.0f && rect.min.y <= window.min.y + 1.0f &&
                    rect.max.x >= window.max.x - 1.0f && rect.max.y >= window.max.y - 1.0f) {
                    covered = true;
                    break;
                }
            }
        }
    }
    // The order is worked out over all screens together, so controls of a heads-up screen and of
    // the overlay under it can share a row.
    std::vector<Rect> rects;
    rects.reserve(items.size());
    for (const Item& item : items)
        rects.push_back(item.rect);
    std::vector<Item> ordered;
    ordered.reserve(items.size());
    for (size_t i : LayoutOrder(rects))
        ordered.push_back(items[i]);
    if (scopeOut)
        *scopeOut = top;
    return ordered;
}

// Leaves the focus alone while its control is still listed; otherwise picks again among the items
// of highest priority. An empty list clears the focus.
void UIFocus::Choose(const std::vector<Item>& items, bool keepCurrent) {
    Component* current = focused();
    if (keepCurrent && current) {
        for (const Item& item : items) {
            if (item.control() == current)
                return;
        }
    }
    // The controls of the highest priority, first in order; or, when the
    // focused one went away from a screen that stays, the nearest of them.
    int priority = 0;
    // The first item seeds the maximum, so a list with only negative priorities works too.
    for (size_t i = 0; i < items.size(); ++i)
        priority = i == 0 ? items[i].priority : std::max(priority, items[i].priority);
    const Item* pick = nullptr;
    float best = 0.0f;
    for (const Item& item : items) {
        if (item.priority != priority)
            continue;
        glm::vec2 d = item.rect.center() - lastRect_.center();
        // With no current control every distance is 0, and the strict comparison below then keeps
        // the first item in layout order.
        float distance = keepCurrent && current ? glm::dot(d, d) : 0.0f;
        if (!pick || distance < best) {
            pick = &item;
            best = distance;
        }
    }
    focusedButton_ = pick ? pick->button : Ref<Button>();
    focusedTarget_ = pick ? pick->target : Ref<FocusTarget>();
}

// Scores each control by its distance ahead plus twice its sideways offset, and takes the lowest.
// One 100 ahead in line scores 100 and beats one 60 ahead and 30 aside, which scores 120. With
// nothing that way the focus stays put; there is no wrapping.
void UIFocus::Move(const std::vector<Item>& items, glm::vec2 direction) {
    const Item* from = nullptr;
    for (const Item& item : items) {
        if (item.control() == focused())
            from = &item;
    }
    if (!from)
        return;
    glm::vec2 origin = from->rect.center();
    glm::vec2 side(-direction.y, direction.x);
    const Item* pick = nullptr;
    float best = 0.0f;
    for (const Item& item : items) {
        if (&item == from)
            continue;
        glm::vec2 d = item.rect.center() - origin;
        float along = glm::dot(d, direction);
        // Skips what is level with or behind the focused control; the one-pixel margin ignores
        // tiny differences within a row.
        if (along <= 1.0f)
            continue;
        // Straight ahead is nearer than off to the side.
        float score = along + 2.0f * std::abs(glm::dot(d, side));
        if (!pick || score < best) {
            pick = &item;
            best = score;
        }
    }
    if (pick) {
        focusedButton_ = pick->button;
        focusedTarget_ = pick->target;
    }
}

// The list must not be empty, as its size is the divisor below; Update checks this before calling.
void UIFocus::Step(const std::vector<Item>& items, int by) {
    auto n = static_cast<int>(items.size());
    int at = 0;
    for (int i = 0; i < n; ++i) {
        if (items[static_cast<size_t>(i)].control() == focused())
            at = i;
    }
    // In C++ the remainder of a negative number is negative, so n is added back: from 0 by -1
    // among 4, -1 + 4 gives 3.
    const Item& pick = items[static_cast<size_t>(((at + by) % n + n) % n)];
    focusedButton_ = pick.button;
    focusedTarget_ = pick.target;
}

// Any of the three keys keeps a press alive, whichever one began it.
bool UIFocus::SubmitHeld() const {
    return Input::GetKey(Key::RETURN) || Input::GetKey(Key::SPACE) || Input::GetPad(PadButton::A);
}

// For a Button this is only the first half: UpdatePress clicks it on release. A FocusTarget acts
// at once and leaves nothing in pressed_.
void UIFocus::StartPress(const Item& item) {
    if (Button* button = item.button.Get()) {
        if (!button->IsInteractable())
            return;
        // Only one Button is held at a time; the earlier one is let go without a click.
        if (Button* old = pressed_.Get())
            old->SetPressed(false);
        button->SetPressed(true);
        pressed_ = button;
    } else if (FocusTarget* target = item.target.Get()) {
        target->onPress();
    }
}

void UIFocus::UpdatePress(const std::vector<Item>& items) {
    Button* button = pressed_.Get();
    if (!button || SubmitHeld())
        return;
    // Cleared before the click, so that whatever the click sets off finds no press still pending.
    pressed_ = nullptr;
    button->SetPressed(false);
    // As a tap released away from its button, a key let go after the focus
    // or the screen moved on presses nothing.
    bool stillThere = std::any_of(items.begin(), items.end(),
                                  [&](const Item& item) { return item.button.Get() == button; });
    // The Button must still be listed, focused and interactable, so moving the focus while holding
    // the key cancels the click.
    if (stillThere && button == focusedButton_.Get() && button->IsInteractable())
        button->Click();
}

// The order matters: collect the controls, settle the focus, apply the keys, finish a press, then
// draw the ring. Each step uses the same list, gathered at the start of the frame.
void UIFocus::Update() {
    if (Input::lastDevice() == InputDevice::POINTER) {
        // Switching to the pointer cancels a held press without a click. The focus references are
        // kept, which lets the ring come back on the same control.
        if (Button* b = pressed_.Get())
            b->SetPressed(false);
        pressed_ = nullptr;
        ringVisible_ = false;
        ShowRing(nullptr);
        return;
    }
    GameObject* scope = nullptr;
    std::vector<Item> items = Collect(&scope);
    // Saved before ringVisible_ is updated below, as it decides whether this frame's keys may act
    // or only bring the ring back.
    bool wasVisible = ringVisible_;
    // Forgetting the focus here makes Choose take the first control of the new screen instead of
    // the one nearest the old place.
    if (scope != scope_.Get()) {
        scope_ = scope;
        focusedButton_ = nullptr;
        focusedTarget_ = nullptr;
    }
    Choose(items, true);

    glm::vec2 direction(0.0f);
    if (Input::GetKeyDown(Key::UP) || Input::GetPadDown(PadButton::DPAD_UP) ||
        Input::GetPadDown(PadButton::STICK_UP))
        direction = {0.0f, 1.0f};
    else if (Input::GetKeyDown(Key::DOWN) || Input::GetPadDown(PadButton::DPAD_DOWN) ||
             Input::GetPadDown(PadButton::STICK_DOWN))
        direction = {0.0f, -1.0f};
    else if (Input::GetKeyDown(Key::LEFT) || Input::GetPadDown(PadButton::DPAD_LEFT) ||
             Input::GetPadDown(PadButton::STICK_LEFT))
        direction = {-1.0f, 0.0f};
    else if (Input::GetKeyDown(Key::RIGHT) || Input::GetPadDown(PadButton::DPAD_RIGHT) ||
             Input::GetPadDown(PadButton::STICK_RIGHT))
        direction = {1.0f, 0.0f};
    bool tab = Input::GetKeyDown(Key::TAB);
    bool submit =
        Input::GetKeyDown(Key::RETURN) || Input::GetKeyDown(Key::SPACE) || Input::GetPadDown(PadButton::A);

    // The first key after the pointer only shows where the focus is.
    if (wasVisible && !items.empty()) {
        // A direction wins over Tab in the same frame. Submit is handled after either, so it
        // presses the control just moved to.
        if (direction != glm::vec2(0.0f))
            Move(items, direction);
        else if (tab)
            Step(items, Input::GetKey(Key::SHIFT) ? -1 : 1);
        if (submit) {
            for (const Item& item : items) {
                if (item.control() == focused())
                    StartPress(item);
            }
        }
    }
    // Called even when the ring was hidden or the list is empty, so that a key release is still
    // noticed.
    UpdatePress(items);

    // A press may have changed the screen: show the ring where things are now
    // next frame, at the control that still has the focus.
    const Item* shown = nullptr;
    for (const Item& item : items) {
        if (item.control() == focused())
            shown = &item;
    }
    // Remembered for Choose, which measures from here if this control later drops out of the list.
    if (shown)
        lastRect_ = shown->rect;
    ringVisible_ = shown != nullptr;
    ShowRing(shown);
}

void UIFocus::ShowRing(const Item* item) {
    if (!item || ringSprite.empty()) {
        if (GameObject* ring = ringObject_.Get())
            ring->SetActive(false);
        return;
    }
    // The ring is built on first use and then reused, or built again if its object is gone.
    if (!ringObject_) {
        Scene* scene = input_.scene() ? input_.scene() : Scene::Active();
        auto sprite = Resources::Load<Sprite>(ringSprite);
        if (!scene || !sprite) {
            Log::Warning("UI focus: no ring sprite at \"", ringSprite, "\"; the focus is not drawn");
            // With the path empty, later calls return at the top, so a failure warns once and not
            // on every frame. The path is static, so this turns the ring off for every UIFocus.
            ringSprite.clear();
            return;
        }
        GameObject* root = scene->CreateGameObject("(focus ring)");
        root->dontDestroyOnLoad = true;
        // Over every screen, and never in the way of a tap.
        root->AddComponent<Canvas>()->sortingOrder = 30000;
        root->AddComponent<RectTransform>();
        GameObject* ring = scene->CreateGameObject("Ring", &root->transform());
        RectTransform* rt = ring->AddComponent<RectTransform>();
        // Anchored to the bottom-left corner, so anchoredPosition shares its origin with screen
        // pixels and needs only a division by the scale.
        rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
        Image* image = ring->AddComponent<Image>();
        image->sprite = sprite;
        image->type = ImageType::SLICED;
        image->raycastTarget = false;
        ringObject_ = root;
        ringImage_ = image;
        ringRect_ = rt;
    }
    ringObject_->SetActive(true);
    Canvas* canvas = ringObject_->GetComponent<Canvas>();
    float s = canvas ? canvas->scaleFactor() : 1.0f;
    // A slow breath, so the eye finds it.
    float breath = 0.5f + 0.5f * static_cast<float>(std::sin(Time::realtimeSinceStartup * 4.0));
    // Swings between 10 and 14 reference units, about once every 1.6 seconds.
    float gap = RING_GAP + 4.0f * breath;
    glm::vec2 size = item->rect.size() / s + glm::vec2(2.0f * gap);
    glm::vec2 centre = item->rect.center() / s;
    float half = 0.5f * std::min(size.x, size.y);
    // A corner cannot exceed half the shorter side. For a 300 by 100 control at scale 1 and gap
    // 10, the ring is 320 by 120: a round control gets 60, another min(54, 60) = 54.
    float corner = item->round ? half : std::min(RING_CORNER + gap, half);
    // The sprite's corners scale with the whole image, its slices stretch.
    float k = corner / SPRITE_CORNER;
    // The ring's line lies inside the sprite's edge, so the image is drawn larger by the scaled
    // inset. With corner 60, k is 0.9375 and 320 by 120 becomes 350 by 150.
    glm::vec2 drawn = size + glm::vec2(2.0f * SPRITE_INSET * k);
    ringRect_->anchoredPosition = centre;
    // Divided by k because the scale set next multiplies it back: 150 / 0.9375 = 160 high, drawn
    // as 150.
    ringRect_->sizeDelta = drawn / k;
    ringRect_->transform().SetLocalScale({k, k, 1.0f});
    // Carries the new position into the Transform now, once all the fields are set.
    ringRect_->Sync();
    glm::vec4 colour = ringColor;
    // Fades a copy between 80% and 100% of ringColor's alpha, so the factor does not build up from
    // frame to frame.
    colour.w *= 0.8f + 0.2f * breath;
    ringImage_->color = colour;
}

}  // namespace zv
