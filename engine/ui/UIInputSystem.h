// SPDX-License-Identifier: MIT
// Routes this frame's touches to the UI, after every Update: a touch that
// begins goes to the topmost active raycast target under it (canvases in
// sortingOrder, later siblings on top), and from there to the nearest Button
// at or above that target. A target without a button (a full-screen
// blocker) swallows the press. Touches stay in Input for the game's own
// handling, as on a phone. Then the keyboard and pad focus (UIFocus) takes
// this frame's keys and pad buttons.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/UIFocus.h"

namespace zv {

class Button;
class Canvas;
class Graphic;
class Scene;

class UIInputSystem : public SceneSystem {
public:
    int Order() const override { return -100; }
    void AfterUpdate() override;

    // The topmost raycast target under a pixel position, or nullptr.
    Graphic* Raycast(glm::vec2 pixel);
    // The button a press at this position would go to, or nullptr.
    Button* ButtonAt(glm::vec2 pixel);
    // Whether a raycast target lies under the position.
    bool IsPointerOverUI(glm::vec2 pixel) { return Raycast(pixel) != nullptr; }

    // Active canvases of the scene in draw order.
    std::vector<Canvas*> SortedCanvases() const;

    UIFocus& focus() { return *focus_; }

    // Buttons whose tint is refreshed each frame.
    void AddButton(Button* button);

private:
    void RouteTouches();
    std::vector<Ref<Button>> buttons_;
    std::unordered_map<int, Ref<Button>> pressedByFinger_;
    std::vector<Graphic*> scratch_;
    std::unique_ptr<UIFocus> focus_ = std::make_unique<UIFocus>(*this);
};

}  // namespace zv
