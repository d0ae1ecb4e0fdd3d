// SPDX-License-Identifier: MIT
// The keyboard and pad focus of the UI. It rests on one control of the
// topmost screens: a Button a tap could reach (one under a blocker or
// another screen is left out) or a FocusTarget of one of those screens. A
// screen is a child of a root canvas; they are searched from the top
// (canvases by sortingOrder, later siblings first) down to the first one
// that covers the whole window with something that stops taps (a dialog's
// dimmer, a blocker), so a dialog keeps the focus to itself while a heads-up
// screen shares it with the overlay under it. The order of the controls
// follows the layout: rows from the top of the screen down, each from left
// to right.
//
// Tab and Shift+Tab step through that order (wrapping), the arrow keys,
// the pad's D-pad and its left stick move to the nearest control that way,
// and Return, Space or the pad's A press the focused one: a Button is
// pressed while the key is held and clicks as the key comes up, as a tap
// does on release; a FocusTarget acts as the key goes down, as a tap on it
// does. The back key is not the focus's: the game handles Escape and B.
//
// The focus shows as a ring drawn around the control, only while the
// keyboard or a pad is the device last used; the first key after the
// pointer only brings the ring back, on the control that had the focus (or
// the screen's first one) without moving or pressing. When the screen
// changes the focus goes to the first control (in that order) of the
// highest focus priority; when the focused control goes from a screen that
// stays, to the nearest of those.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/Rect.h"

namespace zv {

class Button;
class Component;
class FocusTarget;
class GameObject;
class Image;
class RectTransform;
class UIInputSystem;

// Indices of `rects` (pixels, y up) in reading order: rows from the top
// down, left to right inside a row. Two rects share a row when their
// centres are less than half the smaller height apart.
std::vector<size_t> LayoutOrder(const std::vector<Rect>& rects);

class UIFocus {
public:
    struct Item {
        Ref<Button> button;
        Ref<FocusTarget> target;
        Rect rect;
        bool round = false;
        int priority = 0;
        Component* control() const;
    };

    // Resource path of the ring's sprite: a ring round a square, sliced at
    // half its size, so its straight parts stretch and its corners stay
    // round. Empty: the focus works without drawing a ring.
    static inline std::string ringSprite;
    // Sprites that draw as circles or pills: a Button showing one gets a
    // fully rounded ring.
    static inline std::vector<std::string> roundSprites;
    static inline glm::vec4 ringColor{1.0f, 0.85f, 0.3f, 1.0f};
    // Gap between the control and the ring, reference units.
    static constexpr float RING_GAP = 10.0f;
    // Corner radius of the ring round a control that is not round, before the gap.
    static constexpr float RING_CORNER = 44.0f;

    explicit UIFocus(UIInputSystem& input) : input_(input) {}

    // One frame: after the touches have been routed.
    void Update();

    // The controls the focus can move among now, in layout order, and the
    // screen they belong to (nullptr when there are none).
    std::vector<Item> Collect(GameObject** scope = nullptr);
    // The focused control (a Button or a FocusTarget), or nullptr.
    Component* focused() const;
    bool ringVisible() const { return ringVisible_; }
    // The ring's object, once made.
    GameObject* ring() const { return ringObject_.Get(); }

private:
    void Choose(const std::vector<Item>& items, bool keepCurrent);
    void Move(const std::vector<Item>& items, glm::vec2 direction);
    void Step(const std::vector<Item>& items, int by);
    void StartPress(const Item& item);
    void UpdatePress(const std::vector<Item>& items);
    void ShowRing(const Item* item);
    bool SubmitHeld() const;

    UIInputSystem& input_;
    Ref<Button> focusedButton_;
    Ref<FocusTarget> focusedTarget_;
    Ref<GameObject> scope_;
    Rect lastRect_;
    bool ringVisible_ = false;
    // The Button held down by Return, Space or A, clicked when it comes up.
    Ref<Button> pressed_;
    Ref<GameObject> ringObject_;
    Ref<Image> ringImage_;
    Ref<RectTransform> ringRect_;
};

}  // namespace zv
