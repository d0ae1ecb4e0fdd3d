// SPDX-License-Identifier: MIT
// Something the keyboard and pad focus can rest on that is not a Button:
// a thing of the world (a switch on the course) that the game presses the
// way a tap on it would. It belongs to a screen (`scope`, an object under a
// canvas) and can take the focus only while the focus serves that screen. The game supplies where it shows on
// screen and what a press does.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Rect.h"

namespace zv {

class FocusTarget : public Component {
public:
    Ref<GameObject> scope;
    // Where it shows, in pixels from the bottom-left; an empty rect (or no
    // function) keeps it out of the focus this frame.
    std::function<Rect()> screenRect;
    // What Return, Space or the pad's A does to it.
    std::function<void()> onPress;
    // Whether it can be pressed now (no function: while enabled and active).
    std::function<bool()> available;
    // Controls of a higher priority take the focus first when it comes to
    // their screen (Button::focusPriority is the same for buttons).
    int priority = 0;

    bool IsAvailable() const;
};

}  // namespace zv
