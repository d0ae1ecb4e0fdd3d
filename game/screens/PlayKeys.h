// SPDX-License-Identifier: MIT
// Playing a stage from the keyboard or a pad. The number keys 1 to 9 switch
// the electromagnets in the order the player sees them (rows from the top
// of the screen, left to right); each electromagnet is also a focus target
// of the gameplay screen, so the arrows, the D-pad or the stick move the
// focus ring over them and the pause, retry and shutdown buttons, and
// Space, Return or A switch the one in focus. S, or X on a pad, presses the
// shutdown button. Every one of these does what a tap on the same thing
// does, through the same code. While the keyboard is the device last used,
// small key hints sit by the electromagnets and the shutdown button.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/Rect.h"

namespace zv {
class Text;
}

namespace game {

class ElectroMagnet;

class PlayKeys : public zv::Component {
public:
    static constexpr zv::Key SHUTDOWN_KEY = zv::Key::S;
    static constexpr zv::PadButton SHUTDOWN_PAD = zv::PadButton::X;
    static constexpr int NUMBER_KEYS = 9;
    // Focus priorities: play starts on the electromagnets, not the pause
    // button above them; the tutorial's button goes before both.
    static constexpr int MAGNET_FOCUS = 1;
    static constexpr int TUTORIAL_FOCUS = 2;
    // The hints' size and their distance from what they name, reference units.
    static constexpr float HINT_SIZE = 54.0f;

    void Update() override;

    // The stage's electromagnets on screen, in the number keys' order.
    std::vector<ElectroMagnet*> ScreenOrder() const;
    // Where an electromagnet's touch target shows: the square round its
    // projection, in pixels; empty when it is off the screen or behind the
    // camera.
    static zv::Rect ScreenRectOf(const ElectroMagnet& electro);
    // The hint objects now shown (for tests and screenshots).
    int visibleHints() const;

private:
    void MakeFocusTargets();
    void PressShutdown();
    void ShowHints(const std::vector<ElectroMagnet*>& order, bool show);
    zv::GameObject* Hint(size_t index);
    void Place(zv::GameObject& hint, glm::vec2 pixel);

    std::vector<zv::Ref<zv::GameObject>> hints_;
    // The environment whose electromagnets have their focus targets, and
    // how many children it had then.
    zv::Ref<zv::GameObject> focusFor_;
    int focusChildren_ = -1;
};

}  // namespace game
